#include "app/client/main/MainCouponView.h"

#include <cstdlib>

#include "app/AllPages.h"
#include "app/client/ClientMain.h"
#include "app/client/main/AppointmentView.h"
#include "app/client/main/BookingPages.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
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
        auto main = booking::homeTab();
        if (main && main->addNewCoupon()) changeVisible();
    }});
    scroll_ = booking::listAboveTabBar(*page_);
    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    listenRoot(Globe::COUPON_REFRESH, [this](display::Event&) { load(); });
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });
    load();
}

void MainCouponView::load() {
    if (!Globe::loggedIn()) return AllPages::addLogin();
    urlLoad(api::coupons_showViableCouponses,
            {{"page", "1"}, {"rows", "100"}, {"cId", rec::text(Globe::USER_OBJ, "id")}}, &MainCouponView::couponCom);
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
    scroll_->clearRows();
    rows_.clear();
    for (const auto& coupon : rec::rows(answer)) {
        for (const auto& copy : rec::list(coupon, "customerCouponses")) {
            auto row = artwork::make("CouponBar");
            auto clip = std::dynamic_pointer_cast<display::Clip>(row);
            if (clip) clip->gotoAndStop(2);
            row->name = "coupon" + std::to_string(rows_.size());
            row->child<display::TextField>("titleTxt")->setText(rec::couponKindText(coupon));
            row->child<display::TextField>("moneyTxt")->setText(rec::couponValueText(coupon));
            row->child<display::TextField>("desTxt")->setText(rec::couponCondition(coupon));
            const auto end = rec::has(copy, "endTime") ? rec::text(copy, "endTime") : rec::text(coupon, "endTime");
            row->child<display::TextField>("dateTxt")->setText(dateText(end));
            row->child<display::TextField>("idTxt")->setText(rec::text(copy, "id"));
            scroll_->addRow(row);
            rows_.push_back(row);
        }
    }
    scroll_->layout();
}

void MainCouponView::onTap(display::Event& e) {
    if (isDrag()) return;
    for (const auto& row : rows_) {
        if (!isWithin(e.target, row)) continue;
        const auto label =
            row->child<display::TextField>("moneyTxt")->text() + row->child<display::TextField>("titleTxt")->text();
        const auto id = row->child<display::TextField>("idTxt")->text();
        if (auto main = booking::homeTab())
            if (auto appointment = main->myAppointment.lock()) appointment->showCoupon(label, id);
        orvessa::pushBackEvent(Globe::BACK_TOUCHED);
        return;
    }
}

void MainCouponView::backClick() {
    if (!booking::homeTabShown()) return;
    clearFn();
    if (auto main = booking::homeTab()) main->myAppointment.changeVisible(true);
}

} // namespace app
