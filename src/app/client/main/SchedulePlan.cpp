/*
 * Loads a technician's free and taken times into a slot table through a chain of requests. load
 * asks for the dates, fourDayCom stores them, and askPlan and planCom then take turns, one request
 * per dated day. curDayPage_ ties an answer to its day, so it must not move between a request and
 * its answer.
 */
#include "app/client/main/SchedulePlan.h"

#include <fmt/format.h>

#include "app/manager/Api.h"
#include "app/manager/Records.h"

namespace app {

void SchedulePlan::load(std::string technicianId, int minutes, std::function<void()> done, std::string movingOrder) {
    technicianId_ = std::move(technicianId);
    movingOrder_ = std::move(movingOrder);
    minutes_ = minutes;
    done_ = std::move(done);
    curDayPage_ = 1;
    const auto today = localNow().date;
    page_.urlLoad(api::technician_testNextFourDay,
                  {{"id", technicianId_}, {"date", fmt::format("{}-{:02}-{}", today.year, today.month, today.day)}},
                  [this](const MySprite::Json& answer) { fourDayCom(answer); });
}

void SchedulePlan::fourDayCom(const MySprite::Json& answer) {
    if (!rec::ok(answer)) return;
    int d = 1;
    for (const auto& entry : rec::list(answer, "dates")) {
        if (d > SlotTable::DAYS) break;
        // An entry that is not a string or does not parse sets no date but still uses up its
        // number, so the dates after it keep their own days.
        if (auto date = CivilDay::parse(entry.is_string() ? entry.get<std::string>() : std::string()))
            slots_.setDate(d, *date);
        ++d;
    }
    curDayPage_ = 1;
    askPlan();
}

// With dates for days 1 and 3 only, this asks for day 1, then day 3, then stops at 5 and runs
// done_.
void SchedulePlan::askPlan() {
    while (curDayPage_ <= SlotTable::DAYS && !slots_.date(curDayPage_)) ++curDayPage_;
    if (curDayPage_ > SlotTable::DAYS) {
        curDayPage_ = SlotTable::DAYS + 1;
        if (done_) done_();
        return;
    }
    UrlVars vars{
        {"id", technicianId_}, {"projectTime", std::to_string(minutes_)}, {"date", slots_.date(curDayPage_)->padded()}};
    if (!movingOrder_.empty()) vars.emplace_back("orderId", movingOrder_);
    page_.urlLoad(api::technician_queryPlanByDate, std::move(vars),
                  [this](const MySprite::Json& answer) { planCom(answer); });
}

void SchedulePlan::planCom(const MySprite::Json& answer) {
    // The marks must be set before curDayPage_ goes up, or they would land on the next day.
    if (rec::ok(answer)) slots_.markTaken(curDayPage_, rec::list(answer, "planTimes"));
    ++curDayPage_;
    askPlan();
}

} // namespace app
