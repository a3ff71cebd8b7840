#include "app/client/account/ClientCollectSerView.h"

#include "app/client/FavouriteHeart.h"

#include "app/client/ClientMain.h"
#include "app/client/Cmain.h"

#include "app/AllPages.h"
#include "app/client/ClientAccount.h"
#include "app/client/account/ClientCollectView.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/ClientMainView.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/client/main/service/ServiceText.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"

namespace app {

namespace {

/// Room between the book button and the tab bar, and between the window and the button.
constexpr double kButtonGap = 40;

} // namespace

ClientCollectSerView::ClientCollectSerView(std::string serId) : serId_(std::move(serId)) {
    name = "ClientCollectSerView";
}

ClientCollectSerView::~ClientCollectSerView() = default;

void ClientCollectSerView::init() {
    page_ = addChild(artwork::make("ClientServiceDetPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "美疗师详情");
    info_ = page_->child<display::Sprite>("info");
    picMc_ = info_->child<display::Sprite>("picMc");
    proMc_ = info_->child<display::DisplayObject>("proMc");
    favBtn_ = info_->child<display::Clip>("favBtn");
    btn2_ = page_->child<display::DisplayObject>("btn2");
    // No schedule here: the booking picks its time in the home tab.
    info_->removeChild(info_->child<display::DisplayObject>("timeMc"));
    page_->child<display::DisplayObject>("btn22")->visible = false;

    scroll_ = booking::listAboveButton(*page_, *btn2_, kButtonGap);

    bindTap(favBtn_, [this] { favourite(); });
    bindTap(proMc_, [this] {
        if (auto* account = stack() ? stack()->host<ClientAccount>() : nullptr) account->addProject(serId_);
    });
    bindTap(info_->child<display::DisplayObject>("recordBtn"), [this] {
        if (auto* account = stack() ? stack()->host<ClientAccount>() : nullptr) account->addScore(serId_);
    });
    bindTap(btn2_, [this] { book(); });
    listenRoot(Globe::LOGIN_COM, [this](display::Event&) { askCollected(); });

    urlLoad(api::technician_findById,
            {{"id", serId_}, {"longitude", rec::numberText(Globe::LOC_X)}, {"latitude", rec::numberText(Globe::LOC_Y)}},
            &ClientCollectSerView::technicianCom);
}

void ClientCollectSerView::technicianCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    technician_ = rec::Technician::parse(rec::at(answer, "technician"));
    const auto& t = technician_;
    service::showProfile(*info_, t);
    // The technician's projects are offered only where a booking by project would use them:
    // the booking begun last decides (by project when none was).
    if (auto main = Cmain::myMain.lock(); main && main->draft() && !main->draft()->byProject()) proMc_->visible = false;
    scroll_->settleInside();
    service::fillHearts(*info_, ClientCollectView::hearts(t));
    if (!t.photo.empty())
        picLoad(t.photo, [this](const display::BitmapPtr& picture) {
            PictureStrip::fitWidth(*picture, ClientServiceDetView::PHOTO_LARGE);
            picMc_->removeChildren();
            picMc_->addChild(picture);
        });
    askCollected();
}

void ClientCollectSerView::askCollected() { favourite::ask(*this, favBtn_, favourite::Of::technician, serId_); }

void ClientCollectSerView::favourite() { favourite::toggle(*this, favBtn_, favourite::Of::technician, serId_); }

void ClientCollectSerView::book() {
    // The home tab books the technician this page shows, and comes back here with "colEnd".
    ClientMainView::collectSerId = serId_;
    orvessa::pushBackEvent(Globe::COL_START);
    orvessa::pushBackEvent(Globe::COL_SER_START);
}

} // namespace app
