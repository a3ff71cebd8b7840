/*
 * Answers questions about technicians from the database and returns the answers mostly as JSON.
 * The list queries share one column list and turn rows into records by column position; those
 * ordered by distance are then sorted and cut to a page in memory, while the collected list is
 * ordered and paged in SQL. Bookings and free time rest on one rule for which orders hold time,
 * used both by the condition text built for other statements and by the day grid. Income of the
 * day is summed from orders, whereas months and rankings come from kept totals.
 */
#include "store/TechnicianStore.h"

#include "store/CatalogueStore.h"
#include "store/Pricing.h"
#include "store/Schedule.h"
#include "util/Money.h"

#include <algorithm>
#include <cmath>

namespace orvessa::store {

using nlohmann::json;
using namespace util;

namespace {

// Orders that hold a technician's time: every state but cancelled. Written as the predicate of
// the orderform_holding index, so each check is one range in it rather than one per state.
constexpr const char* kHolding = "state <> -2";

// Income of an order to its technician: the amount paid for it, and the additional amount once
// that is paid too.
constexpr const char* kIncome = "CASE WHEN state = 1 THEN mony_fen + coalesce(add_money_fen, 0) ELSE mony_fen END";

// A missing value becomes JSON null, so the key stays in the record instead of disappearing.
json orNull(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }
json orNull(const std::optional<std::int64_t>& v) { return v ? json(*v) : json(nullptr); }

// Rounds to a tenth of a metre: 123.456 becomes 1234.56, then 1235, then 123.5. Sorting uses this
// rounded value too, so rows that show the same distance count as equal.
double roundedDistance(LngLat a, LngLat b) { return std::round(distanceMetres(a, b) * 10) / 10; }

// The columns a list row needs, in this order, after "SELECT ".
constexpr const char* kListColumns =
    "t.id, t.name, t.photo, t.star_level, t.order_count, t.longitude, t.latitude, t.work_time FROM technician t ";

// The distance is held beside the record so that sorting compares plain numbers without looking
// into the JSON.
struct ListRow {
    json record;
    double distance;
};

// Reads by position, so the indexes here must move together with kListColumns. Column 7, the
// working times, is left out of the record; searchFree reads it from the statement itself.
ListRow listRow(Statement& st, LngLat from) {
    double d = roundedDistance(from, {st.real(5), st.real(6)});
    // Built field by field: initializer lists copy every value once more.
    json r(json::value_t::object);
    r["id"] = std::to_string(st.integer(0));
    r["name"] = st.text(1);
    r["photo"] = st.text(2);
    r["starLevel"] = orNull(st.optInteger(3));
    r["orderCount"] = st.integer(4);
    r["distance"] = d;
    return {std::move(r), d};
}

// The sort is stable: rows at equal distance keep the order in which the statement returned them.
void sortByDistance(std::vector<ListRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ListRow& a, const ListRow& b) { return a.distance < b.distance; });
}

// Moves the chosen records out of rows, which leaves those entries hollow but the size of rows
// unchanged. With offset 20 and 10 rows a page, 25 rows give entries 20 to 24; an offset past the
// end gives an empty array.
json pageOf(std::vector<ListRow>& rows, Paging paging) {
    json out = json::array();
    for (std::int64_t i = paging.offset();
         i < static_cast<std::int64_t>(rows.size()) && out.size() < static_cast<std::size_t>(paging.rows); ++i)
        out.push_back(std::move(rows[static_cast<std::size_t>(i)].record));
    return out;
}

// A technician's income from orders finished in [from, to), read through his finish times.
std::int64_t incomeBetween(Connection& c, std::int64_t id, CivilSeconds from, CivilSeconds to) {
    // An order of 10000 fen with 2000 additional counts as 12000 in state 1 and as 10000 in state
    // 2. The outer coalesce turns the null sum of no orders into 0. The end is exclusive, so
    // adjoining spans never count an order twice.
    auto st = c.prepare(std::string("SELECT coalesce(sum(") + kIncome +
                        "), 0) FROM orderform WHERE technician_id = ? AND finished_at >= ? AND finished_at < ? "
                        "AND state IN (1, 2)");
    st.with(id, from, to);
    return st.step() ? st.integer(0) : 0;
}

// The defaults are also the answer when the query yields no row.
struct Standing {
    std::int64_t income = 0;
    std::int64_t rank = 1; // 1 + the number of technicians who earned more
};

// From the kept totals (Migrations.cpp, income_tally): one row per technician of the span.
Standing standingIn(Connection& c, std::int64_t id, const char* span, CivilSeconds startAt) {
    // The inner select yields one row even for a technician without a total, who then counts as
    // having earned 0. Comparing with > lets equal incomes share a rank: of 500, 300, 300 and 100,
    // both 300s rank 2 and the 100 ranks 4.
    auto st = c.prepare(
        "SELECT m.mine, (SELECT count(*) FROM income_tally o WHERE o.span = ?1 AND o.start_at = ?2 "
        "AND o.income_fen > m.mine) FROM (SELECT coalesce((SELECT income_fen FROM income_tally WHERE span = ?1 "
        "AND start_at = ?2 AND technician_id = ?3), 0) AS mine) m");
    st.with(std::string_view(span), startAt, id);
    if (!st.step()) return {};
    return {st.integer(0), 1 + st.integer(1)};
}

// Steps back over year ends: one month back from January 2024 gives month 0, which becomes
// December 2023.
CivilSeconds monthStart(DateTime t, int monthsBack) {
    int m = t.month - monthsBack;
    int y = t.year;
    while (m < 1) {
        m += 12;
        --y;
    }
    return DateTime{y, m, 1}.seconds();
}

} // namespace

// Gives nothing for an unknown id and for a technician who is not active alike. The indexes below
// follow the order of the SELECT; longitude and latitude are read just for the distance and are
// not put in the record themselves.
std::optional<json> TechnicianStore::record(std::int64_t id, std::optional<LngLat> from) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT id, name, phone, photo, star_level, order_count, introduce, server_range, work_time, city_id, "
        "longitude, latitude, sex FROM technician WHERE id = ? AND active = 1");
    st.with(id);
    if (!st.step()) return std::nullopt;
    json r = {{"id", std::to_string(st.integer(0))},
              {"name", st.text(1)},
              {"phoneNum", st.text(2)},
              {"photo", st.text(3)},
              {"starLevel", orNull(st.optInteger(4))},
              {"orderCount", st.integer(5)},
              {"introduce", orNull(st.optText(6))},
              {"serverRange", st.text(7)},
              {"workTime", st.text(8)},
              {"cityId", st.text(9)},
              {"sex", st.text(12)}};
    if (from) r["distance"] = roundedDistance(*from, {st.real(10), st.real(11)});
    return r;
}

// Uses the same active condition as record(), so both agree on who exists.
bool TechnicianStore::exists(std::int64_t id) {
    auto c = db_.acquire();
    auto st = c->prepare("SELECT 1 FROM technician WHERE id = ? AND active = 1");
    st.with(id);
    return st.step();
}

json TechnicianStore::searchFree(const FreeSearch& s) {
    bool matched = false;
    return searchFree(s, matched);
}

// The statement settles city, project and orders; the working times are checked here afterwards.
// Paging therefore has to wait until the rows are filtered and sorted, since a LIMIT in the SQL
// would cut the list too early.
json TechnicianStore::searchFree(const FreeSearch& s, bool& matched) {
    // One statement, so no explicit transaction: it reads one snapshot by itself.
    static const std::string sql = std::string("SELECT ") + kListColumns +
                                   "JOIN technician_project tp ON tp.technician_id = t.id AND tp.projectkk_id = ? "
                                   "WHERE t.city_id = ? AND t.active = 1 AND NOT " +
                                   busyCondition("t.id", "?", "?", "?") +
                                   " AND EXISTS (SELECT 1 FROM projectkk WHERE id = ? AND active = 1)";
    auto c = db_.acquire();
    auto st = c->prepare(sql);
    // Bound in the order the placeholders stand in the text: the join's project, the city, then
    // the end, earliest and start of busyCondition, and the project again for EXISTS.
    st.with(s.projectkkId, s.cityId, s.start + s.minutes * kMinute, s.start - kLongestOrderMinutes * kMinute, s.start,
            s.projectkkId);
    std::vector<ListRow> rows;
    matched = false;
    while (st.step()) {
        // Set before the working times are looked at, so an empty result with matched true tells
        // the caller that technicians were free of orders but none worked then, or that the page
        // lies past the end.
        matched = true;
        if (worksAt(st.text(7), s.start)) rows.push_back(listRow(st, s.from));
    }
    sortByDistance(rows);
    return pageOf(rows, s.paging);
}

json TechnicianStore::inCity(const std::string& cityId, LngLat from, Paging paging) {
    auto c = db_.acquire();
    auto st = c->prepare(std::string("SELECT ") + kListColumns + "WHERE t.city_id = ? AND t.active = 1");
    st.with(cityId);
    std::vector<ListRow> rows;
    while (st.step()) rows.push_back(listRow(st, from));
    sortByDistance(rows);
    // The total counts the whole city, not the page. It is right whichever argument is evaluated
    // first, as pageOf moves records out without shrinking rows.
    return pagination(pageOf(rows, paging), static_cast<std::int64_t>(rows.size()));
}

// Paging happens in SQL because the order is that of collecting, latest first, with the id
// deciding ties so that pages stay consistent. Neither statement looks at active, so a technician
// who is not active is still listed and counted.
json TechnicianStore::collectedBy(std::int64_t customerId, Paging paging) {
    return db_.read([&](Connection& c) {
        auto st = c.prepare(std::string("SELECT ") + kListColumns +
                            "JOIN collection_technician ct ON ct.technician_id = t.id WHERE ct.customer_id = ? "
                            "ORDER BY ct.created_at DESC, t.id LIMIT ? OFFSET ?");
        st.with(customerId, paging.rows, paging.offset());
        json rows = json::array();
        while (st.step()) {
            // There is no position to measure from here, so the distance listRow computes means
            // nothing and is taken out again.
            json r = listRow(st, {}).record;
            r.erase("distance");
            rows.push_back(std::move(r));
        }
        auto total = c.prepare("SELECT count(*) FROM collection_technician WHERE customer_id = ?");
        total.with(customerId);
        return pagination(std::move(rows), total.step() ? total.integer(0) : 0);
    });
}

json TechnicianStore::takenStarts(std::int64_t id, int minutes, const DateTime& day,
                                  std::optional<std::int64_t> except) {
    // The first and last starts bound the order query below, so the grid must hold at least one
    // start.
    auto grid = dayGrid(day);
    CivilSeconds now = clock_();
    return db_.read([&](Connection& c) {
        std::string workTime;
        {
            auto st = c.prepare("SELECT work_time FROM technician WHERE id = ?");
            st.with(id);
            if (st.step()) workTime = st.text(0);
        }
        std::vector<std::pair<CivilSeconds, int>> orders;
        // Fetches once the orders that could touch any start of the grid; the loop below then
        // tests them start by start. If the last start is 22:00 and minutes is 60, orders
        // beginning before 23:00 are read. The lower bound on start_at narrows the index range and
        // holds as long as no order is longer than kLongestOrderMinutes.
        static const std::string sql =
            std::string("SELECT start_at, minutes FROM orderform WHERE technician_id = ? AND ") + kHolding +
            " AND start_at < ? AND start_at > ? AND start_at + minutes * 60 > ? AND id <> ?";
        auto st = c.prepare(sql);
        // Order ids start at 1: 0 leaves none out.
        st.with(id, grid.back() + minutes * kMinute, grid.front() - kLongestOrderMinutes * kMinute, grid.front(),
                except.value_or(0));
        while (st.step()) orders.emplace_back(st.integer(0), static_cast<int>(st.integer(1)));
        // The order being moved is paid: its move keeps its price, so into or out of the night's
        // surcharge it cannot go.
        std::optional<std::pair<Fen, Fen>> moving;
        if (except) {
            auto price = c.prepare("SELECT base_fen, surcharge_fen FROM orderform WHERE id = ?");
            price.with(*except);
            if (price.step()) moving.emplace(price.integer(0), price.integer(1));
        }

        json taken = json::array();
        for (CivilSeconds start : grid) {
            // A start equal to now is still open; one second earlier is past.
            bool blocked = start < now || !worksAt(workTime, start);
            for (auto& [os, om] : orders) blocked = blocked || overlaps(start, minutes, os, om);
            // Prices the order's own base amount at this start and compares surcharges: an order
            // that carries none cannot take a start that would add one, nor the reverse.
            if (moving) blocked = blocked || priceOf(moving->first, start, std::nullopt).surcharge != moving->second;
            if (blocked) taken.push_back(formatDateTime(start));
        }
        return taken;
    });
}

json TechnicianStore::incomeAndRanking(std::int64_t id) {
    // The clock is read once, so day and months are derived from the same moment even around
    // midnight.
    auto now = DateTime::fromSeconds(clock_());
    CivilSeconds today = now.date().seconds();
    CivilSeconds thisMonth = monthStart(now, 0);
    CivilSeconds lastMonth = monthStart(now, 1);
    return db_.read([&](Connection& c) {
        // Kept in a variable because it fills two fields, income and rank. The span name and start
        // together pick the kept totals; the "all" span is looked up with start 0.
        auto month = standingIn(c, id, "month", thisMonth);
        return json{{"dayIncome", yuan(incomeBetween(c, id, today, today + kDay))},
                    {"monthIncome", yuan(month.income)},
                    {"monthRanking", month.rank},
                    {"lastMonthRanking", standingIn(c, id, "month", lastMonth).rank},
                    {"totalRanking", standingIn(c, id, "all", 0).rank}};
    });
}

// Parameters bound as "?" must follow the order in the text: technician, end, earliest, start,
// except. The "o." put before kHolding works because that predicate begins with its one column
// name. Both comparisons are strict, so for 10:00 to 11:00 an order from 09:30 lasting 60 minutes
// is in the way, while one ending at 10:00 or starting at 11:00 is not.
std::string TechnicianStore::busyCondition(const char* technician, const char* end, const char* earliest,
                                           const char* start, const char* except) {
    return std::string("EXISTS (SELECT 1 FROM orderform o WHERE o.technician_id = ") + technician + " AND o." +
           kHolding + " AND o.start_at < " + end + " AND o.start_at > " + earliest +
           " AND o.start_at + o.minutes * 60 > " + start + (except ? std::string(" AND o.id <> ") + except : "") + ")";
}

} // namespace orvessa::store
