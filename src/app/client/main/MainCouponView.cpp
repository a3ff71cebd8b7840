/*
 * Shows the coupon copies a customer can use and hands the one chosen to the appointment page in
 * the same stack. init builds the page and its list, then load asks for up to 100 coupons and
 * couponCom turns the answer into rows. The refresh event on the root runs load again. A tap on a
 * row ends in chosen, which passes the copy on before it sends the back event.
 */
#include "app/client/main/MainCouponView.h"

#include "app/client/ClientMain.h"

#include "app/AllPages.h"
#include "app/client/main/AppointmentView.h"
#include "app/client/main/BookingPages.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace app {

MainCouponView::MainCouponView() { name = "MainCouponView"; }

MainCouponView::~MainCouponView() = default;

void MainCouponView::init() {
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "优惠券", {.onRight = [this] {
        if (isDrag()) return;
        // Without a stack, or when its host is not a ClientMain, the button does nothing.
        if (auto* main = stack() ? stack()->host<ClientMain>() : nullptr) main->addNewCoupon();
    }});
    scroll_ = booking::listAboveTabBar(*page_);
    list_ = std::make_unique<RowList<Copy>>(
        *this, *scroll_, RowList<Copy>::Options{"CouponBar", "coupon", EMPTY_TEXT},
        [](display::Sprite& row, const Copy& c) {
            if (auto* clip = dynamic_cast<display::Clip*>(&row)) clip->gotoAndStop(2);
            row.child<display::TextField>("titleTxt")->setText(c.coupon.kindText());
            row.child<display::TextField>("moneyTxt")->setText(c.coupon.valueText());
            row.child<display::TextField>("desTxt")->setText(c.coupon.condition());
            row.child<display::TextField>("dateTxt")->setText(dateText(c.coupon.endOf(c.copy)));
            row.child<display::TextField>("idTxt")->setText(c.copy.id);
        });
    list_->onChoose([this](const Copy& c) { chosen(c); });
    listenRoot(Globe::COUPON_REFRESH, [this](display::Event&) { load(); });
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });
    // Comes last because the answer and the failure handler both use list_, which must exist by
    // then.
    load();
}

void MainCouponView::load() {
    // The request needs a customer id, so without a login none is sent and the list stays as it
    // was.
    if (!Globe::loggedIn()) return AllPages::addLogin();
    // The failure display gets a callback that runs load again, login check included.
    urlLoad(api::coupons_showViableCouponses, {{"page", "1"}, {"rows", "100"}, {"cId", Session::customerId()}},
            &MainCouponView::couponCom, [this](const UrlFailure&) { list_->showFailure([this] { load(); }); });
}

std::string MainCouponView::dateText(const std::string& time) { return rec::Coupon::dateText(time); }

void MainCouponView::couponCom(const Json& answer) {
    // A refused answer leaves the rows already shown in place.
    if (!rec::ok(answer)) return;
    std::vector<Copy> copies;
    // The coupon is repeated beside each of its copies: one held three times gives three rows, one
    // without copies gives none.
    for (const auto& coupon : rec::parseList<rec::Coupon>(rec::rows(answer)))
        for (const auto& copy : coupon.copies) copies.push_back({coupon, copy});
    // A copy an unpaid order holds is not listed; with nothing to choose, the customer learns why.
    const auto& occupied = rec::at(answer, "occupiedCount");
    // A count that is not a number is treated as zero, and the list then gets no text of its own
    // to show.
    const bool held = occupied.is_number() && occupied.get<double>() > 0;
    list_->show(std::move(copies), held ? std::optional<std::string>(OCCUPIED_TEXT) : std::nullopt);
}

void MainCouponView::chosen(const Copy& c) {
    // When no appointment page is found the choice is dropped, but the back event is still sent.
    if (auto nav = stack())
        if (auto appointment = nav->find<AppointmentView>()) appointment->showCoupon(c.coupon.label(), c.copy.id);
    orvessa::pushBackEvent(Globe::BACK_TOUCHED);
}

} // namespace app
