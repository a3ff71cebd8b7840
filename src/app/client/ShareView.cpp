#include "app/client/ShareView.h"

#include <spdlog/spdlog.h>

#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "platform/ShareBridge.h"
#include "platform/Storage.h"

namespace app {

ShareView::ShareView(std::string title, std::string picture, std::string link, std::string description)
    : title_(std::move(title)),
      picture_(std::move(picture)),
      link_(std::move(link)),
      description_(std::move(description)) {
    name = "ShareView";
    inNum = 0;
    // The sheet hears the back key itself; it is on no page stack.
    backable = false;
}

ShareView::~ShareView() = default;

std::shared_ptr<ShareView> ShareView::open(std::string title, std::string picture, std::string link,
                                           std::string description) {
    auto sheet =
        std::make_shared<ShareView>(std::move(title), std::move(picture), std::move(link), std::move(description));
    if (orvessa::myTop) orvessa::myTop->addChild(sheet);
    return sheet;
}

void ShareView::init() {
    page_ = addChild(artwork::make("ShareSelPage"));
    page_->name = "myPage";
    selMc_ = page_->child<display::Sprite>("selMc");
    // The panel is drawn above its origin: it stands on the bottom edge of the screen.
    selMc_->y = Globe::SCREEN_HEIGHT;
    page_->child<display::DisplayObject>("dimMc")->setHeight(Globe::SCREEN_HEIGHT);
    const auto photoBtn = selMc_->child<display::DisplayObject>("photoBtn");
    const auto camBtn = selMc_->child<display::DisplayObject>("camBtn");
    listenOn(*page_, display::EventType::tap, [this, photoBtn, camBtn](display::Event& e) {
        if (closed_ || isDrag()) return;
        if (isWithin(e.target, photoBtn))
            share(0);
        else if (isWithin(e.target, camBtn))
            share(1);
        else
            close();
    });
    listenRoot(Globe::BACK_TOUCHED, [this](display::Event&) { close(); });
}

void ShareView::share(int pengyouquan) {
    // The bridge on iOS is not this one: nothing is sent there.
    if (Globe::IOS) return;
    auto* bridge = services().share;
    if (!bridge) return;
    std::string thumb;
    if (auto* storage = services().storage) {
        if (auto path = storage->resolve(picture_))
            thumb = path->string();
        else
            spdlog::warn("share picture {} is not a name inside the storage folder", picture_);
    }
    bridge->send({{"action", "初始化"}, {"appId", Globe::WECHAT_APP_ID}});
    bridge->send({{"action", "分享"},
                  {"webpageUrl", link_},
                  {"title", title_},
                  {"description", description_},
                  {"thumbPath", thumb},
                  {"pengyouquan", std::to_string(pengyouquan)}});
}

void ShareView::close() {
    if (closed_) return;
    closed_ = true;
    clearFn();
    // Off the top layer at once: the pages beneath take the taps and the back key again.
    removeSelf();
}

} // namespace app
