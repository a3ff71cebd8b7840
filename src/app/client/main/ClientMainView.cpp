/*
 * Runs the home tab: a swipeable banner, the entries to the three kinds of booking and the
 * lessons, and the city choice. init wires the page and asks for the banner list; the answer
 * resets the strip and its dots, and pictures are added as they load. Taps all arrive in onTap,
 * which sorts them by target. Each booking, from a button or from the favourites, goes through
 * openBooking, which gets a draft from the ClientMain host and pushes the first page with it.
 */
#include "app/client/main/ClientMainView.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "app/AllPages.h"
#include "app/Services.h"
#include "app/client/ClientMain.h"
#include "app/client/Cmain.h"
#include "app/client/main/AppointmentAnytimeView.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/project/ClientProjectDetView.h"
#include "app/client/main/project/OrderProjectFirstView.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/client/main/service/OrderServiceView.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/SelListView.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/Clip.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "display/Tween.h"
#include "platform/SystemLinks.h"

namespace app {

using display::Tweener;

void ClientMainView::resetSelection() {
    for (auto* s : {&collectSerId, &collectProId, &collectProName}) s->clear();
}

ClientMainView::ClientMainView() { name = "ClientMainView"; }

ClientMainView::~ClientMainView() = default;

void ClientMainView::init() {
    inNum = 0;
    backable = false;
    myPage_ = addChild(artwork::make("ClientMainPage"));
    myPage_->name = "myPage";
    info_ = myPage_->child<display::Sprite>("info");
    picMc_ = myPage_->child<display::Sprite>("info.picMc");
    pointMc_ = myPage_->child<display::Sprite>("info.pointMc");
    cityTxt_ = myPage_->child<display::TextField>("info.cityTxt");
    // The order matters: onTap picks the action by index, 0 to 3.
    for (const char* b : {"btn1", "btn2", "btn3", "btn4"})
        btns_.push_back(myPage_->child<display::DisplayObject>(std::string("info.") + b));
    cityBtn_ = myPage_->child<display::DisplayObject>("info.cityBtn");

    scroll_ = std::make_unique<ScrollArea>(myPage_->child<display::DisplayObject>("maskMc"), info_);
    scroll_->setMaskHeight(Globe::SCREEN_HEIGHT);
    // The content's bottom stays clear of the tab bar.
    scroll_->bottomExtra = Cmain::myBtns ? Cmain::myBtns->height() : 0;
    // A press on a banner picture drags the banner sideways instead.
    scroll_->dragFilter = [this](const display::Event& e) { return !isWithin(e.target, picMc_); };
    scroll_->layout();

    // The last argument allows a swipe only once at least one picture has been placed.
    swipe_.attach(
        *this, picMc_, info_, [this](int step) { stepBanner(step); }, picMc_,
        [this] { return pictures_.placed() > 0; });
    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    // The ids and name are read when the event fires, not when the listener is added, so they must
    // be filled in before the event is raised.
    listenRoot(Globe::COL_PRO_START, [this](display::Event&) {
        openBooking<ClientProjectDetView>(BookingDraft::Mode::byProject, true, collectProId, collectProName);
    });
    listenRoot(Globe::COL_SER_START, [this](display::Event&) {
        openBooking<ClientServiceDetView>(BookingDraft::Mode::byTechnician, true, collectSerId, 60);
    });

    askBanner();
}

void ClientMainView::askBanner() {
    // Cleared before the request goes out, so retryBanner does not ask again while an answer is
    // awaited. Only a failed request sets it; an answer the server refuses does not.
    bannerUnreachable_ = false;
    urlLoad(api::picture_findByType, {{"type", "1"}}, &ClientMainView::openUrlCom,
            [this](const UrlFailure&) { bannerUnreachable_ = true; });
}

void ClientMainView::retryBanner() {
    if (bannerUnreachable_) askBanner();
}

void ClientMainView::setCityText(const std::string& city) {
    // The cast is unchecked and the field is filled in init, so this may be called only after
    // init.
    std::static_pointer_cast<display::TextField>(cityTxt_)->setText(city);
}

// The draft is always the page's first constructor argument, with args following in order. Without
// a stack, or with a host that is not ClientMain, no draft is started and nothing opens.
template <class Page, class... Args>
void ClientMainView::openBooking(BookingDraft::Mode mode, bool fromFavourites, const Args&... args) {
    auto nav = stack();
    auto* main = nav ? nav->host<ClientMain>() : nullptr;
    if (main) nav->push(std::make_shared<Page>(main->startDraft(mode, fromFavourites), args...));
}

// ---- banner ----

void ClientMainView::openUrlCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    // Both lists are refilled in step, and a picture without a link still adds its empty string,
    // so an index means the same entry in both.
    urls_.clear();
    links_.clear();
    for (const auto& p : rec::parseList<rec::Picture>(rec::list(answer, "pictures"))) {
        urls_.push_back(p.url);
        links_.push_back(p.link);
    }
    // The strip must be empty before loading starts, because placeBanner takes each slot from the
    // number of children; leftover pictures would push the new ones to the right.
    picMc_->removeChildren();
    picMc_->x = 0;
    bannerPos_ = 0;
    showDots();
    pictures_.start(urls_, [this](std::size_t i, const display::BitmapPtr& b) { placeBanner(i, b); }, {},
                    {.tries = PICTURE_TRIES});
}

void ClientMainView::placeBanner(std::size_t, const display::BitmapPtr& picture) {
    // Pictures stand side by side in the order they arrived, one page wide each.
    const int slot = static_cast<int>(picMc_->numChildren());
    // The width is fitted first so that each picture fills its slot: the first stands at 0, the
    // second at PAGE_WIDTH.
    PictureStrip::fitWidth(*picture, PAGE_WIDTH);
    picture->x = slot * PAGE_WIDTH;
    picture->name = "banner" + std::to_string(slot);
    picMc_->addChild(picture);
}

void ClientMainView::showDots() {
    pointMc_->removeChildren();
    const int n = bannerCount();
    for (int i = 0; i < n; ++i) {
        auto dot = artwork::make("MainBannerPoint");
        dot->name = "point" + std::to_string(i);
        // Centres the row on x = 320 with 32 between dots: three dots stand at 288, 320 and 352.
        dot->x = 320 - 16 * (n - 1) + 32 * i;
        if (auto clip = std::dynamic_pointer_cast<display::Clip>(dot)) clip->gotoAndStop(i == 0 ? 2 : 1);
        pointMc_->addChild(dot);
    }
}

void ClientMainView::stepBanner(int step) {
    // Counts the pictures placed so far, not those listed, so a swipe cannot reach an empty slot.
    // The floor of 0 keeps the clamp range valid when none is placed.
    const int last = std::max(pictures_.placed() - 1, 0);
    bannerPos_ = std::clamp(bannerPos_ + step, 0, last);
    // All dots go back to frame 1 first, so at most one shows the current frame, 2.
    for (auto& dot : pointMc_->children())
        if (auto clip = std::dynamic_pointer_cast<display::Clip>(dot)) clip->gotoAndStop(1);
    // Runs even when the position did not change, as with a step past the last picture, so the
    // strip still settles on a whole page.
    Tweener::to(picMc_.get(), Globe::TWEEN_TIME, {.x = -bannerPos_ * PAGE_WIDTH}, display::Ease::cubicOut);
    if (bannerPos_ < pointMc_->numChildren())
        if (auto clip = std::dynamic_pointer_cast<display::Clip>(pointMc_->childAt(bannerPos_))) clip->gotoAndStop(2);
}

// ---- taps ----

void ClientMainView::showPage() {
    if (auto shell = std::dynamic_pointer_cast<Cmain>(AllPages::myCView.lock())) shell->retryCities();
}

// Ignores the end of a drag. A tap that sets off a city retry is used up by it and opens nothing.
void ClientMainView::onTap(display::Event& e) {
    if (isDrag()) return;
    // A tap is the person trying again after no server answered.
    if (auto shell = std::dynamic_pointer_cast<Cmain>(AllPages::myCView.lock()); shell && shell->retryCities()) return;
    auto* target = e.target;
    if (isWithin(target, picMc_)) {
        const auto pos = static_cast<size_t>(bannerPos_);
        // An empty banner, an entry without a link or a missing links service leaves the tap
        // without effect.
        if (pos < links_.size() && !links_[pos].empty() && services().links) services().links->open(links_[pos]);
    }
    if (isWithin(target, btns_[0])) {
        openBooking<OrderProjectFirstView>(BookingDraft::Mode::byProject, false);
    } else if (isWithin(target, btns_[1])) {
        openBooking<OrderServiceView>(BookingDraft::Mode::byTechnician, false, std::string(), 60);
    } else if (isWithin(target, btns_[2])) {
        openBooking<AppointmentAnytimeView>(BookingDraft::Mode::onCall, false);
    } else if (isWithin(target, btns_[3])) {
        // Lessons are not a booking, so the host opens them directly and no draft is started.
        if (auto* main = stack() ? stack()->host<ClientMain>() : nullptr) main->addLessonList();
    } else if (isWithin(target, cityBtn_)) {
        openCityPicker();
    }
}

void ClientMainView::openCityPicker() {
    SelListView::choose(*this, Globe::CITY_ARR, Globe::CITY_ID_ARR, 1, [this](const SelListView::Pick& pick) {
        // Id and name are set together, so code reading either global finds the same city; the
        // label on the page follows.
        Globe::CUR_CITY_ID = pick.id;
        Globe::CUR_CITY = pick.label;
        setCityText(pick.label);
    });
}

} // namespace app
