#pragma once

#include <functional>
#include <string>

#include "app/client/main/SlotTable.h"
#include "app/kit/MySprite.h"

namespace app {

/// Fills a SlotTable with a technician's schedule on behalf of a page: his four days
/// (technician_testNextFourDay from today), then day by day the starts his orders hold for a
/// service of `minutes` (technician_queryPlanByDate). A day the server gave no date for is
/// skipped; a failed answer leaves its day as it was and the chain goes on.
class SchedulePlan {
public:
    SchedulePlan(MySprite& page, SlotTable& slots) : page_(page), slots_(slots) {}

    /// Starts the chain; `done` runs once every day's plan has been asked for. With `movingOrder`
    /// (the customer's order of this technician that is being moved) the plans leave that order
    /// out: a move may go into time the order holds itself.
    void load(std::string technicianId, int minutes, std::function<void()> done = {}, std::string movingOrder = {});
    /// The day whose plan is being loaded, 1 to 4 (5 when all four are in).
    int curDayPage() const { return curDayPage_; }

private:
    void fourDayCom(const MySprite::Json& answer);
    void askPlan();
    void planCom(const MySprite::Json& answer);

    MySprite& page_;
    SlotTable& slots_;
    std::string technicianId_;
    std::string movingOrder_;
    int minutes_ = 60;
    int curDayPage_ = 1;
    std::function<void()> done_;
};

} // namespace app
