/*
 * Hosts the top-level pages in one shared container, built with the first page when the host
 * reaches the stage. Each add method creates a page, keeps a reference to it and puts it on top
 * through addPage. The container, some page references and the loading counter are static, so
 * pages can use them without the host, and reset must run before another host is built in the same
 * process.
 */
#include "app/AllPages.h"

#include "app/Services.h"
#include "app/client/Cmain.h"
#include "app/data/Globe.h"
#include "app/login/ForgetView.h"
#include "app/login/LoginView.h"
#include "app/login/RegView.h"
#include "app/orvessa.h"
#include "app/service/Smain.h"
#include "artwork/Artwork.h"
#include "display/EventLoop.h"

namespace app {

namespace {

/// The page shown first until a real opening screen is installed.
class PlainFirstPage : public MySprite {
public:
    void init() override {
        inNum = 0;
        backable = false;
        addChild(artwork::make("BackGround"));
    }
};

} // namespace

AllPages::AllPages() {
    name = "myAll";
    addListener(display::EventType::addedToStage, [this](display::Event& e) {
        // Ignores events aimed at other objects, and builds the container only once.
        if (e.target != this || myAllSp) return;
        myAllSp = addChild(std::make_shared<display::Sprite>());
        myAllSp->name = "myAllSp";
        auto first = makeFirstPage ? makeFirstPage() : std::make_shared<PlainFirstPage>();
        myOpening = first;
        addPage(first);
    });
}

AllPages* AllPages::host() {
    auto* root = orvessa::root();
    return root ? root->myAll.get() : nullptr;
}

void AllPages::reset() {
    // If this stayed set, the next host would build neither container nor first page.
    myAllSp.reset();
    myCView = PageRef<MySprite>();
    myLogin = PageRef<MySprite>();
    myForget = PageRef<MySprite>();
    loadingNum = 0;
}

void AllPages::showUrlLoading() {
    if (orvessa::myLoading) orvessa::myLoading->visible = true;
    ++loadingNum;
}

void AllPages::hideUrlLoading() {
    --loadingNum;
    // A surplus hide must not leave the count at -1, or the next show would only reach 0 and a
    // second, overlapping one could be uncovered too early.
    if (loadingNum < 0) loadingNum = 0;
    if (loadingNum == 0 && orvessa::myLoading) orvessa::myLoading->visible = false;
}

void AllPages::addPage(const MySpritePtr& page) {
    // Before the container exists, the page is silently dropped.
    if (myAllSp) myAllSp->addChild(page);
}

void AllPages::addCView() {
    auto shell = std::make_shared<Cmain>();
    myCView = std::static_pointer_cast<MySprite>(shell);
    addPage(shell);
}

void AllPages::addLogin() {
    myCView.changeVisible(false);
    auto page = std::make_shared<LoginView>();
    myLogin = std::static_pointer_cast<MySprite>(page);
    addPage(page);
}

void AllPages::addChage(unsigned mode) {
    auto page = std::make_shared<ForgetView>(mode);
    myForget = std::static_pointer_cast<MySprite>(page);
    addPage(page);
}

void AllPages::addReg() {
    auto page = std::make_shared<RegView>();
    myReg = std::static_pointer_cast<MySprite>(page);
    addPage(page);
}

void AllPages::addSView() {
    auto page = std::make_shared<Smain>();
    mySView = std::static_pointer_cast<MySprite>(page);
    addPage(page);
}

void AllPages::addBackGround() {
    if (backgroundAsked_) return;
    backgroundAsked_ = true;
    // The timer may fire after the host is gone, so it holds only a weak reference.
    std::weak_ptr<display::DisplayObject> weak = weak_from_this();
    services().loop->setTimeout(static_cast<std::int64_t>(Globe::TWEEN_TIME * 1000), [weak] {
        auto host = std::static_pointer_cast<AllPages>(weak.lock());
        if (!host) return;
        host->myBack = artwork::make("BackGround");
        host->myBack->name = "myBack";
        // Index 0 puts it behind the page container, which was added earlier.
        host->addChildAt(host->myBack, 0);
    });
}

} // namespace app
