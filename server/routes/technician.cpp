#include "routes/Routes.h"

#include "store/Schedule.h"

namespace orvessa::routes {

using nlohmann::json;
using namespace util;

namespace {

// Bounds both the search and the day plan, so a length that can be searched for can also be
// planned.
constexpr int kMaxMinutes = store::kLongestOrderMinutes;

// Refuses the request itself when the city is unknown, so on false the caller must return without
// answering again. knownTechnician works the same way.
bool knownCity(http::Context& c, const std::string& cityId) {
    if (c.store.catalogue.cityExists(cityId)) return true;
    c.refuse("暂未开通该城市");
    return false;
}

bool knownTechnician(http::Context& c, std::int64_t id) {
    if (c.store.technicians.exists(id)) return true;
    c.refuse("美疗师不存在");
    return false;
}

void findFree(http::Context& c) {
    store::FreeSearch s;
    s.projectkkId = c.vars.id("pkId");
    s.paging = c.vars.paging(50);
    s.minutes = c.vars.integer("duration", 1, kMaxMinutes);
    s.cityId = c.vars.cityId("cityId");
    s.start = c.vars.dateTime("datetime").seconds();
    s.from = c.vars.position();
    if (!c.checked()) return;
    // Nobody is free at a start that has passed.
    bool passed = s.start < c.store.clock()();
    json list = json::array();
    // Stays false when the search is skipped, so a start that has passed still gets its city and
    // project checked before the empty list is answered.
    bool matched = false;
    if (!passed) list = c.store.technicians.searchFree(s, matched);
    // A technician found means the city and the project are there; otherwise they are checked.
    if (!matched) {
        // One call answers both questions. When both are unknown, the city is the one named.
        auto [cityKnown, projectKnown] = c.store.catalogue.cityAndProjectExist(s.cityId, s.projectkkId);
        if (!cityKnown) return c.refuse("暂未开通该城市");
        if (!projectKnown) return c.refuse("项目不存在");
    }
    c.answer({{"technicians", std::move(list)}});
}

void fourDays(http::Context& c) {
    auto id = c.vars.id("id");
    c.vars.date("date"); // the phone's today; the server's own calendar decides
    if (!c.checked() || !knownTechnician(c, id)) return;
    // Cutting the clock down to its date gives the start of the server's today, so each kDay added
    // lands on the next date. Today is included: a list begun on 30 May ends on 2 June.
    CivilSeconds today = DateTime::fromSeconds(c.store.clock()()).date().seconds();
    json dates = json::array();
    for (int i = 0; i < 4; ++i) dates.push_back(formatDate(today + i * kDay));
    c.answer({{"dates", dates}});
}

// With `orderId` (the customer's own order of this technician, being moved) the plan leaves that
// order out and takes the starts at another night surcharge, so the move's page offers the
// starts its move accepts.
void planByDate(http::Context& c) {
    auto id = c.vars.id("id");
    int minutes = c.vars.integer("projectTime", 1, kMaxMinutes);
    auto day = c.vars.date("date");
    auto orderId = c.vars.optionalId("orderId");
    if (!c.checked() || !knownTechnician(c, id)) return;
    if (orderId) {
        // Only the order's customer may see the plan without it.
        auto owner = c.orderOfSessionUser(*orderId);
        if (!owner) return;
        if (c.session()->role != store::Role::customer) return c.refuse(http::kLoginFirst);
        if (owner->technicianId != id) return c.refuse("订单不存在");
    }
    c.answer({{"planTimes", c.store.technicians.takenStarts(id, minutes, day, orderId)}});
}

} // namespace

void addTechnicianRoutes(http::Api& api) {
    api.get("technician_findTechnicianByProjectkkAndDatetime", findFree);

    api.get("technician_findTechnicianByProjectkk", [](http::Context& c) {
        auto cityId = c.vars.cityId("cityId");
        auto paging = c.vars.paging(50);
        auto from = c.vars.position();
        if (!c.checked() || !knownCity(c, cityId)) return;
        c.answer({{"pagination", c.store.technicians.inCity(cityId, from, paging)}});
    });

    api.get("technician_findById", [](http::Context& c) {
        auto id = c.vars.id("id");
        auto from = c.vars.position();
        if (!c.checked()) return;
        auto record = c.store.technicians.record(id, from);
        if (!record) return c.refuse("美疗师不存在");
        c.answer({{"technician", *record}});
    });

    api.get("technician_testNextFourDay", fourDays);
    api.get("technician_queryPlanByDate", planByDate);

    api.get("technician_showCollectedTechnicians", [](http::Context& c) {
        auto cId = c.vars.id("cId");
        auto paging = c.vars.paging(100);
        if (!c.checked() || !c.asCustomer(cId)) return;
        c.answer({{"pagination", c.store.technicians.collectedBy(cId, paging)}});
    });

    api.get("technician_findIncomeAndRanking", [](http::Context& c) {
        auto id = c.vars.id("id");
        if (!c.checked() || !c.asTechnician(id)) return;
        c.answer(c.store.technicians.incomeAndRanking(id));
    });
}

} // namespace orvessa::routes
