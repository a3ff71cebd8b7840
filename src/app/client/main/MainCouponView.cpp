#include "app/client/main/MainCouponView.h"

#include <cstdlib>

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
    TitleBar::bind(*this, *page_, "优惠券", {.onRight = [] {
        if (!isDrag()) booking::notYet("the coupon-code entry");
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
    load();
}

void MainCouponView::load() {
    if (!Globe::loggedIn()) return AllPages::addLogin();
    urlLoad(api::coupons_showViableCouponses, {{"page", "1"}, {"rows", "100"}, {"cId", Session::customerId()}},
            &MainCouponView::couponCom, [this](const UrlFailure&) { list_->showFailure([this] { load(); }); });
}

std::string MainCouponView::dateText(const std::string& time) {
    const auto date = time.substr(0, time.find('T'));
    std::string out;
    std::size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        const auto dash = date.find('-', start);
        const auto piece = date.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        if (part > 0) out += ".";
        out += std::to_string(std::atoi(piece.c_str()));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    return out;
}

void MainCouponView::couponCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    std::vector<Copy> copies;
    for (const auto& coupon : rec::parseList<rec::Coupon>(rec::rows(answer)))
        for (const auto& copy : coupon.copies) copies.push_back({coupon, copy});
    list_->show(std::move(copies));
}

void MainCouponView::chosen(const Copy& c) {
    if (auto nav = stack())
        if (auto appointment = nav->find<AppointmentView>()) appointment->showCoupon(c.coupon.label(), c.copy.id);
    orvessa::pushBackEvent(Globe::BACK_TOUCHED);
}

} // namespace app
