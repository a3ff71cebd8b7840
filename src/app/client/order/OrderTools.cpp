#include "app/client/order/OrderTools.h"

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

namespace {

// A date "T" time of the server as a wall-clock time.
std::optional<LocalTime> startOf(const std::string& time) {
    const auto t = time.find('T');
    if (t == std::string::npos || time.size() < t + 6) return std::nullopt;
    auto day = CivilDay::parse(time.substr(0, t));
    if (!day) return std::nullopt;
    const int hour = std::atoi(time.substr(t + 1, 2).c_str()), minute = std::atoi(time.substr(t + 4, 2).c_str());
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    return LocalTime{*day, hour, minute};
}

bool assigned(const MySprite::Json& order) { return !rec::text(rec::first(order, "technicians"), "id").empty(); }

} // namespace

OrderTools::OrderTools(MySprite& page, display::Sprite& info, std::function<void()> reload)
    : page_(page), reload_(std::move(reload)) {
    calBtn_ = info.child<display::DisplayObject>("calBtn");
    moveBtn_ = info.child<display::DisplayObject>("moveBtn");
    receiptBtn_ = info.child<display::DisplayObject>("receiptBtn");
    dateTxt_ = info.child<display::TextField>("dateTxt");
    dateWidth_ = dateTxt_->boxWidth();
    page_.bindTap(calBtn_, [this] { addToCalendar(); });
    page_.bindTap(moveBtn_, [this] { openReschedule(); });
    hide();
}

bool OrderTools::show(const MySprite::Json& order) {
    order_ = order;
    const auto state = rec::text(order, "state");
    const bool booked = assigned(order) && startOf(rec::text(order, "time")).has_value();
    // A booked order before and while it is served belongs in the calendar; a paid one that has
    // not started may still move.
    calBtn_->visible = booked && (state == "-1" || state == "0");
    moveBtn_->visible = booked && state == "-1";
    // FIXME: the receipt of a finished order is not offered yet.
    receiptBtn_->visible = false;
    // The time gives the pill its room.
    dateTxt_->setBoxSize(calBtn_->visible ? calBtn_->x - dateTxt_->x - 10 : dateWidth_, dateTxt_->boxHeight());
    return moveBtn_->visible;
}

void OrderTools::hide() {
    for (auto* b : {&calBtn_, &moveBtn_, &receiptBtn_}) (*b)->visible = false;
    dateTxt_->setBoxSize(dateWidth_, dateTxt_->boxHeight());
}

// ---- calendar ----

std::optional<ical::Event> OrderTools::calendarEvent(const MySprite::Json& order, std::int64_t stampUtc) {
    auto start = startOf(rec::text(order, "time"));
    if (!start) return std::nullopt;
    const MySprite::Json& project = rec::first(order, "projects");
    const MySprite::Json& technician = rec::first(order, "technicians");
    ical::Event e;
    const auto num = rec::text(order, "orderNum");
    e.uid = "order-" + (num.empty() ? rec::text(order, "id") : num) + "@orvessa";
    e.start = *start;
    const int minutes = std::atoi(rec::text(project, "time").c_str());
    e.minutes = minutes > 0 ? minutes : 60;
    const auto projectName = rec::text(project, "name");
    const auto technicianName = rec::text(technician, "name");
    e.summary = projectName.empty() ? "上门服务" : projectName;
    if (!technicianName.empty()) e.summary += "（美疗师" + technicianName + "）";
    e.location = rec::text(order, "addr");
    e.description = "订单号：" + num + "\n服务项目：" + projectName + "/" + std::to_string(e.minutes) +
                    "min\n美疗师：" + technicianName + " " + rec::text(technician, "phoneNum") + "\n联系人：" +
                    rec::text(order, "name") + " " + rec::text(order, "phone");
    e.stampUtc = stampUtc;
    return e;
}

std::string OrderTools::calendarFile(const MySprite::Json& order) {
    // The id is the server's; only its digits name a file.
    std::string id;
    for (char c : rec::text(order, "id"))
        if (c >= '0' && c <= '9') id += c;
    return "calendar/order-" + (id.empty() ? std::string("0") : id) + ".ics";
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
    std::weak_ptr<MySprite> below = detail;
    auto reload = reload_;
    auto view = std::make_shared<RescheduleView>(
        order_,
        [below, reload](const MySprite::Json&) {
            if (below.lock() && reload) reload();
        },
        below);
    page_.changeNum = 0;
    page_.changeVisible();
    tab->addChild(view);
}

} // namespace app
