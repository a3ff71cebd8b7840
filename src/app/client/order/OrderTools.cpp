/*
 * Decides which extra buttons an order detail shows and carries out their taps. show keeps a copy
 * of the order, and the tap handlers work from that copy, so it must be called again whenever the
 * record changes. The calendar event and the receipt are built by static functions from an order
 * and a given time, written under a name taken from the order's id, and opened with the system.
 * Moving an order is left to RescheduleView.
 */
#include "app/client/order/OrderTools.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/Services.h"
#include "app/client/ClientOrder.h"
#include "app/client/Cmain.h"
#include "app/client/order/RescheduleView.h"
#include "app/manager/Records.h"
#include "platform/Storage.h"
#include "platform/SystemLinks.h"

namespace app {

namespace {} // namespace

// The handlers capture this object's address, so it must stay in place as long as the page can
// deliver taps. The full date width is read before hide, which restores it.
OrderTools::OrderTools(MySprite& page, display::Sprite& info, std::function<void()> reload)
    : page_(page), reload_(std::move(reload)) {
    calBtn_ = info.child<display::DisplayObject>("calBtn");
    moveBtn_ = info.child<display::DisplayObject>("moveBtn");
    receiptBtn_ = info.child<display::DisplayObject>("receiptBtn");
    dateTxt_ = info.child<display::TextField>("dateTxt");
    dateWidth_ = dateTxt_->boxWidth();
    page_.bindTap(calBtn_, [this] { addToCalendar(); });
    page_.bindTap(moveBtn_, [this] { openReschedule(); });
    page_.bindTap(receiptBtn_, [this] { openReceipt(); });
    hide();
}

// An unassigned order, or one whose start cannot be parsed, gets neither the calendar nor the move
// button; the receipt does not depend on that. The copy is taken first because the taps read it.
bool OrderTools::show(const rec::Order& order) {
    order_ = order;
    const bool booked = order.assigned() && LocalTime::parse(order.start).has_value();
    // A booked order before and while it is served belongs in the calendar; a paid one that has
    // not started may still move.
    calBtn_->visible = booked && (order.is(rec::OrderState::notStarted) || order.is(rec::OrderState::underWay));
    moveBtn_->visible = booked && order.is(rec::OrderState::notStarted);
    // Without a receipt writer the button stays hidden. For the width below, a calendar button at
    // x 500 and a date at x 100 leave the date 500 - 100 - 10 = 390.
    receiptBtn_->visible = order.is(rec::OrderState::finished) && services().receipts;
    // The time gives the pill its room.
    dateTxt_->setBoxSize(calBtn_->visible ? calBtn_->x - dateTxt_->x - 10 : dateWidth_, dateTxt_->boxHeight());
    return moveBtn_->visible;
}

void OrderTools::hide() {
    for (auto* b : {&calBtn_, &moveBtn_, &receiptBtn_}) (*b)->visible = false;
    dateTxt_->setBoxSize(dateWidth_, dateTxt_->boxHeight());
}

// ---- calendar ----

std::optional<ical::Event> OrderTools::calendarEvent(const rec::Order& order, std::int64_t stampUtc) {
    auto start = LocalTime::parse(order.start);
    if (!start) return std::nullopt;
    ical::Event e;
    // The uid leaves out the start, so an order exported again after a move keeps the same one.
    // The id steps in when there is no order number.
    e.uid = "order-" + (order.orderNum.empty() ? order.id : order.orderNum) + "@orvessa";
    e.start = *start;
    // atoi gives 0 for text that is no number, so "90" lasts 90 minutes and an empty or missing
    // length falls back to 60.
    const int minutes = order.project ? std::atoi(order.project->minutes.c_str()) : 0;
    e.minutes = minutes > 0 ? minutes : 60;
    const auto technicianName = order.technician ? order.technician->name : std::string();
    const auto technicianPhone = order.technician ? order.technician->phone : std::string();
    e.summary = order.projectName.empty() ? "上门服务" : order.projectName;
    if (!technicianName.empty()) e.summary += "（美疗师" + technicianName + "）";
    e.location = order.addr;
    e.description = "订单号：" + order.orderNum + "\n服务项目：" + order.projectName + "/" + std::to_string(e.minutes) +
                    "min\n美疗师：" + technicianName + " " + technicianPhone + "\n联系人：" + order.name + " " +
                    order.phone;
    e.stampUtc = stampUtc;
    return e;
}

namespace {

// The id is the server's; only its digits name a file.
std::string fileId(const rec::Order& order) {
    // An id "A12-3" gives "123", and one without digits gives "0". Nothing else of the id reaches
    // the path.
    std::string id;
    for (char c : order.id)
        if (c >= '0' && c <= '9') id += c;
    return id.empty() ? std::string("0") : id;
}

std::string yuan(const std::optional<rec::Money>& m) { return "￥ " + (m ? m->text() : std::string("0")); }

std::string wallClock(const LocalTime& t) {
    return t.date.padded() + " " + (t.hour < 10 ? "0" : "") + std::to_string(t.hour) + ":" +
           (t.minute < 10 ? "0" : "") + std::to_string(t.minute);
}

} // namespace

std::string OrderTools::calendarFile(const rec::Order& order) { return "calendar/order-" + fileId(order) + ".ics"; }

std::string OrderTools::receiptFile(const rec::Order& order) { return "receipts/order-" + fileId(order) + ".pdf"; }

platform::Receipt OrderTools::receipt(const rec::Order& order, const LocalTime& now) {
    platform::Receipt r;
    r.title = "电子收据";
    r.subtitle = "订单号 " + order.orderNum;
    const auto minutes = order.project ? order.project->minutes : std::string();
    r.rows.emplace_back("服务项目", order.projectName + (minutes.empty() ? "" : "/" + minutes + "min"));
    r.rows.emplace_back("美疗师", order.technician ? order.technician->name : std::string());
    std::string times;
    if (auto start = LocalTime::parse(order.start)) {
        // A missing or negative length counts as 0 here, so the end equals the start; 14:00 with
        // "90" ends at 15:30.
        const int m = std::max(0, std::atoi(minutes.c_str()));
        const std::int64_t end = start->minutes() + m;
        times = wallClock(*start) + " - " + wallClock(LocalTime::fromMinutes(end));
    }
    r.rows.emplace_back("服务时间", times);
    r.rows.emplace_back("服务地址", order.addr);
    r.rows.emplace_back("项目价格", "￥ " + (order.project ? order.project->priceText : std::string("0")));
    r.rows.emplace_back("优惠券", order.coupon ? order.coupon->label() : "未使用");
    r.rows.emplace_back("订单金额", yuan(order.amount));
    r.rows.emplace_back("追加金额", yuan(order.additional));
    r.rows.emplace_back("支付方式", order.payWay == "balance"  ? "余额支付"
                                    : order.payWay == "online" ? "在线支付"
                                                               : "其他");
    // Added in whole fen, so nothing is rounded: 19800 and 5000 make 24800. A missing amount
    // counts as 0.
    rec::Money total{(order.amount ? order.amount->fen : 0) + (order.additional ? order.additional->fen : 0)};
    r.totalLabel = "合计";
    r.totalValue = "￥ " + total.text();
    r.footer = "Orvessa 上门服务 · 开具于 " + wallClock(now);
    return r;
}

void OrderTools::openReceipt() {
    auto* storage = services().storage;
    auto* writer = services().receipts;
    const auto name = receiptFile(order_);
    auto path = storage ? storage->resolve(name) : std::nullopt;
    // Checked left to right, so writing is tried only with both a writer and a path. Without a
    // links service the file is written but not opened.
    if (!writer || !path || !writer->write(*path, receipt(order_, localNow())))
        return MySprite::toast(RECEIPT_FAILED_TEXT);
    if (services().links) services().links->openFile(*path);
}

void OrderTools::addToCalendar() {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto event = calendarEvent(order_, stamp);
    auto* storage = services().storage;
    if (!event || !storage) return MySprite::toast(CALENDAR_FAILED_TEXT);
    const auto name = calendarFile(order_);
    auto path = storage->resolve(name);
    if (!path || !storage->writeFile(name, ical::calendar(*event))) return MySprite::toast(CALENDAR_FAILED_TEXT);
    if (services().links) services().links->openFile(*path);
}

// ---- reschedule ----

void OrderTools::openReschedule() {
    auto tab = Cmain::myOrder.lock();
    if (!tab) return;
    auto detail = std::dynamic_pointer_cast<MySprite>(page_.shared_from_this());
    // The callback holds the page weakly and has its own copy of reload instead of this object, so
    // it does nothing once the detail is gone.
    std::weak_ptr<MySprite> below = detail;
    auto reload = reload_;
    auto view = std::make_shared<RescheduleView>(
        order_,
        [below, reload](const rec::Order&) {
            if (below.lock() && reload) reload();
        },
        below);
    // RescheduleView::leave shows the detail again. Returning above when the tab is gone keeps the
    // detail from being hidden with nothing over it.
    page_.changeNum = 0;
    page_.changeVisible();
    tab->addChild(view);
}

} // namespace app
