/*
 * Shows one technician and carries the choice into the booking draft it shares with the pages it
 * opens. init() lays the page out for one of two kinds of booking and sends the profile request;
 * the answer in technicianCom() places what stands below the introduction, then starts the photo
 * and the schedule, whose callback asks for the favourite mark. Taps go through onTap(), and
 * mainButton() writes the technician into the draft before moving on. backClick() takes that
 * choice out again.
 */
#include "app/client/main/service/ClientServiceDetView.h"

#include "app/client/FavouriteHeart.h"

#include <fmt/format.h>

#include "app/AllPages.h"
#include "app/client/ClientMain.h"
#include "app/client/main/AppointmentView.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/ClientMainView.h"
#include "app/client/main/SchedulePlan.h"
#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/client/main/service/OrderServiceView.h"
#include "app/client/main/service/ServiceText.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"

namespace app {

ClientServiceDetView::ClientServiceDetView(BookingDraftPtr draft, std::string serId, int proTime)
    : draft_(std::move(draft)), serId_(std::move(serId)), proTime_(proTime) {
    name = "ClientServiceDetView";
    tabBar = false;
}

ClientServiceDetView::~ClientServiceDetView() = default;

void ClientServiceDetView::init() {
    page_ = addChild(artwork::make("ClientServiceDetPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "美疗师详情");
    info_ = page_->child<display::Sprite>("info");
    timeMc_ = info_->child<display::Sprite>("timeMc");
    picMc_ = info_->child<display::Sprite>("picMc");
    proMc_ = info_->child<display::DisplayObject>("proMc");
    recordBtn_ = info_->child<display::DisplayObject>("recordBtn");
    favBtn_ = info_->child<display::Clip>("favBtn");
    btn2_ = page_->child<display::DisplayObject>("btn2");
    btn22_ = page_->child<display::DisplayObject>("btn22");

    const double screen = Globe::SCREEN_HEIGHT;
    // In a booking by project the time is already chosen: no schedule, and btn2 goes on.
    btn2_->visible = false;
    btn22_->y = screen - btn22_->height() - 24;
    btn22_->visible = byTechnician();
    // Only the display list lets go of the schedule: timeMc_ still holds it, so the month and the
    // slots can be filled in below in either kind of booking.
    if (!byTechnician()) info_->removeChild(timeMc_);
    if (byTechnician()) {
        // The smaller photo of a booking by technician: the profile closes up to it.
        auto picBg = info_->child<display::DisplayObject>("picBg");
        picBg->setWidth(PHOTO_SMALL);
        picBg->setHeight(PHOTO_SMALL);
        for (const char* n : {"nameTxt", "heart0", "heart1", "heart2", "heart3", "heart4", "juliTxt", "orderTimeTxt"})
            info_->child<display::DisplayObject>(n)->x -= PHOTO_LARGE - PHOTO_SMALL;
    }

    const auto now = localNow();
    timeMc_->child<display::TextField>("monthTxt")->setText(fmt::format("{}.{}", now.date.year, now.date.month));
    slots_.build(*timeMc_, now);

    scroll_ = std::make_unique<ScrollArea>(page_->child<display::DisplayObject>("maskMc"), info_);
    // The window ends 24 above btn22, or at the screen's bottom in a booking by project. With a
    // screen of 1136 and a button 80 high, btn22 stands at 1032 and the window ends at 1008, so
    // btn22's place must be set before this.
    scroll_->setMaskHeight((byTechnician() ? btn22_->y - 24 : screen) - scroll_->maskTop());
    scroll_->layout();

    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });
    listenRoot(Globe::LOGIN_COM, [this](display::Event&) { askCollected(); });

    // The handle is kept so that onTap() can tell whether the answer is still on its way.
    profile_ = urlLoad(
        api::technician_findById,
        {{"id", serId_}, {"longitude", rec::numberText(Globe::LOC_X)}, {"latitude", rec::numberText(Globe::LOC_Y)}},
        &ClientServiceDetView::technicianCom);
}

// ---- loading chain ----

void ClientServiceDetView::technicianCom(const Json& answer) {
    // A refused answer ends the chain: btn2 stays hidden, and neither photo nor schedule is
    // requested.
    if (!rec::ok(answer)) return;
    record_ = rec::Technician::parse(rec::at(answer, "technician"));
    const double profileBottom = service::showProfile(*info_, record_);
    if (byTechnician()) {
        timeMc_->y = profileBottom;
    } else {
        btn2_->visible = true;
        // profileBottom is measured inside info_. timeMc_ is a child of info_ and takes it
        // unchanged, while btn2 is a child of the page and needs info_'s own offset added.
        btn2_->y = info_->y + profileBottom;
    }
    scroll_->layout();
    service::fillHearts(*info_, record_.hearts());
    const double photoWidth = byTechnician() ? PHOTO_SMALL : PHOTO_LARGE;
    // A technician without a photo keeps the placeholder; there is nothing to ask for.
    if (!record_.photo.empty())
        picLoad(record_.photo, [this, photoWidth](const display::BitmapPtr& picture) {
            PictureStrip::fitWidth(*picture, photoWidth);
            picMc_->removeChildren();
            picMc_->addChild(picture);
        });
    // The plan is loaded in both kinds of booking, and the favourite mark is asked for from its
    // callback. Without a login that question waits for LOGIN_COM.
    plan_.load(serId_, proTime_, [this] {
        if (Globe::loggedIn()) askCollected();
    });
}

void ClientServiceDetView::askCollected() { favourite::ask(*this, favBtn_, favourite::Of::technician, serId_); }

// ---- taps ----

void ClientServiceDetView::onTap(display::Event& e) {
    if (isDrag()) return;
    const auto* t = e.target;
    // The schedule sees the tap first; once it has taken it, no button may act on it as well.
    if (byTechnician() && slots_.tap(t)) return;
    auto* main = stack() ? stack()->host<ClientMain>() : nullptr;
    if (isWithin(t, proMc_)) {
        if (main) main->addProject(serId_);
    } else if (isWithin(t, recordBtn_)) {
        if (main) main->addScore(serId_);
    } else if (hits(t, favBtn_)) {
        favourite();
    } else if ((btn2_->visible && hits(t, btn2_)) || (btn22_->visible && hits(t, btn22_))) {
        // Nothing to book before the technician's record has come.
        if (!profile_.pending()) mainButton();
    }
}

void ClientServiceDetView::mainButton() {
    // The technician goes in before the checks below, so a stop at the login or at a missing time
    // leaves the draft filled until backClick() clears it.
    draft_->technicianId = record_.id;
    draft_->technicianName = record_.name;
    draft_->technicianPhone = record_.phone;
    auto nav = stack();
    if (!nav) return;
    if (!byTechnician()) {
        if (!Globe::loggedIn()) return AllPages::addLogin();
        nav->push(std::make_shared<AppointmentView>(draft_));
        return;
    }
    if (myTime().empty()) return toast(CHOOSE_TIME_TEXT);
    draft_->start = myTime();
    nav->push(std::make_shared<OrderProjectSecondView>(draft_, "0", serId_));
}

void ClientServiceDetView::favourite() { favourite::toggle(*this, favBtn_, favourite::Of::technician, serId_); }

void ClientServiceDetView::backClick() {
    auto nav = stack();
    if (!nav || !nav->answersBack(*this)) return;
    draft_->forgetTechnician();
    // A booking begun from a favourite technician ends here: the shell returns to the account tab.
    const bool ends = draft_->fromFavourites && nav->flowStart().get() == this;
    // A start picked here comes from this technician's schedule, so a plain step back drops it. In
    // a booking by project the start was chosen earlier and stays.
    if (ends)
        outNum = 2;
    else if (byTechnician())
        draft_->start.clear();
    nav->back();
    if (ends) orvessa::pushBackEvent(Globe::COL_END);
}

} // namespace app
