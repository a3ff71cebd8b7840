#include "app/client/account/ClientCollectProView.h"

#include "app/client/FavouriteHeart.h"

#include "app/AllPages.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/ClientMainView.h"
#include "app/data/Globe.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

namespace {

/// Room between the book button and the tab bar, and between the window and the button.
constexpr double kButtonGap = 40;
/// The band under the header that holds the favourite mark, once the durations are gone.
constexpr double kMarkBand = 100;

} // namespace

// The name stays this page's own: a booking that may be running in the home tab keeps its
// selection until the customer starts one from here.
ClientCollectProView::ClientCollectProView(std::string proId, std::string proName)
    : proId_(std::move(proId)), proName_(std::move(proName)) {
    name = "ClientCollectProView";
}

ClientCollectProView::~ClientCollectProView() = default;

void ClientCollectProView::init() {
    page_ = addChild(artwork::make("ClientProjectDetPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, proName_);
    info_ = page_->child<display::Sprite>("info");
    headMc_ = info_->child<display::Sprite>("headMc");
    descMc_ = info_->child<display::Sprite>("descMc");
    favBtn_ = info_->child<display::Clip>("favBtn");
    btn2_ = page_->child<display::Sprite>("btn2");
    for (const char* unused : {"selMc", "timeShowMc"}) page_->child<display::DisplayObject>(unused)->visible = false;
    for (const char* unused : {"priceTxt", "timesMc", "timesLabel"})
        info_->child<display::DisplayObject>(unused)->visible = false;
    btn2_->child<display::TextField>("txt")->setText(BOOK_TEXT);
    auto band = info_->child<display::DisplayObject>("optBg");
    band->setHeight(kMarkBand);
    descMc_->y = band->y + kMarkBand;

    scroll_ = booking::listAboveButton(*page_, *btn2_, kButtonGap);

    bindTap(favBtn_, [this] { favourite(); });
    bindTap(btn2_, [this] { book(); }, {.afterDrag = true});
    listenRoot(Globe::LOGIN_COM, [this](display::Event&) { askCollected(); });

    urlLoad(api::projectkk_findById, {{"id", proId_}}, &ClientCollectProView::projectCom);
}

void ClientCollectProView::projectCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    project_ = rec::Project::parse(rec::at(answer, "project"));
    description_.start(descMc_, 0, project_.description, rec::kProjectDescriptionPictures,
                       [this] { scroll_->settleInside(); });
    askCollected();
    if (!project_.smallPicture.empty())
        picLoad(project_.smallPicture, [this](const display::BitmapPtr& picture) {
            headMc_->addChild(PictureStrip::cover(picture, HEAD_WIDTH, HEAD_HEIGHT));
        });
}

void ClientCollectProView::askCollected() { favourite::ask(*this, favBtn_, favourite::Of::project, proId_); }

void ClientCollectProView::favourite() { favourite::toggle(*this, favBtn_, favourite::Of::project, proId_); }

void ClientCollectProView::book() {
    // The home tab's project page takes the name and pictures of the booking itself.
    ClientMainView::collectProId = proId_;
    ClientMainView::collectProName = proName_;
    // The home tab begins a booking by project from the favourites on "colProStart".
    orvessa::pushBackEvent(Globe::COL_START);
    orvessa::pushBackEvent(Globe::COL_PRO_START);
}

} // namespace app
