// A person's order list in pages: latest start first, orders of one start newest first, orders
// without a start (on call, nobody assigned yet) last; every order on exactly one page. And the
// one order a technician's workspace shows as his current one.

#include "TestServer.h"

#include <algorithm>
#include <map>

namespace orvessa::testing {
namespace {

TEST(OrderPaging, PagesFollowTheListOrderToTheEnd) {
    TestServer s;
    const auto& f = s.fx();
    // Starts in hours from 2015-03-10 00:00, in the order the orders are placed; -1: on call.
    const int starts[] = {5, -1, 9, 2, 9, 14, -1, 0, 9, 7, 3, -1, 11, 6, 1, 13, 8, 4, 12, 10, 9};
    struct Placed {
        std::optional<util::CivilSeconds> start;
        std::int64_t id;
        std::optional<std::int64_t> technician;
    };
    std::vector<Placed> placed;
    // A technician's orders never overlap: orders of one start are each another's.
    const std::int64_t technicians[] = {f.dayShift, f.near, f.facialOnly, f.beijing};
    std::map<int, std::size_t> atHour;
    s.store().db.write([&](store::Connection& c) {
        int n = 0;
        for (int h : starts) {
            store::NewOrder o;
            o.orderNum = "P" + std::to_string(++n);
            o.customerId = f.bob;
            if (h >= 0) o.technicianId = technicians[atHour[h]++];
            o.projectId = f.massage60;
            o.onCall = h < 0;
            if (h >= 0) o.startAt = util::DateTime{2015, 3, 10}.seconds() + h * util::kHour;
            o.baseFen = o.monyFen = 19800;
            o.state = -1;
            o.createdAt = util::DateTime{2015, 3, 8}.seconds();
            placed.push_back({o.startAt, store::SeedStore::order(c, o), o.technicianId});
        }
    });
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.start.has_value() != b.start.has_value()) return a.start.has_value();
        if (a.start != b.start) return *a.start > *b.start;
        return a.id > b.id;
    });
    std::vector<std::string> expected, dayShifts;
    for (auto& p : placed) {
        expected.push_back(std::to_string(p.id));
        if (p.technician == f.dayShift) dayShifts.push_back(std::to_string(p.id));
    }

    struct Case {
        store::Role role;
        std::int64_t owner;
    };
    auto now = s.store().clock()();
    for (const Case& c : {Case{store::Role::customer, f.bob}, Case{store::Role::technician, f.dayShift}}) {
        const store::Role role = c.role;
        const std::int64_t owner = c.owner;
        auto token = s.store().sessions.create({role, owner}, util::kDay);
        auto list = [&](int page) {
            return s.store().orders.pageForSession({role, owner}, -1, {page, 4}, token, now).value();
        };
        // The owner's session only: another's of the same role, or the same id in the other role.
        EXPECT_FALSE(s.store().orders.pageForSession({role, f.alice}, -1, {1, 4}, token, now)) << roleName(role);
        store::Role other = role == store::Role::customer ? store::Role::technician : store::Role::customer;
        EXPECT_FALSE(s.store().orders.pageForSession({other, owner}, -1, {1, 4}, token, now)) << roleName(role);
        // The technician's list has his own orders only, so no on-call ones (nobody assigned).
        const std::vector<std::string>& want = role == store::Role::technician ? dayShifts : expected;
        std::vector<std::string> seen;
        for (int page = 1; page <= 8; ++page) {
            auto p = list(page);
            EXPECT_EQ(p["total"], want.size()) << roleName(role) << " page " << page;
            for (auto& row : p["rows"]) seen.push_back(row["id"].get<std::string>());
        }
        EXPECT_EQ(seen, want) << roleName(role);
    }
}

// The technician's current order: the one under way, else the paid one that starts first (ties
// by the lower id), never a finished, cancelled or unpaid one.
TEST(CurrentOrder, UnderWayFirstThenTheEarliestPaid) {
    TestServer s;
    const auto& f = s.fx();
    int placed = 0;
    auto place = [&](const char* start, int state) {
        return s.store().db.write([&](store::Connection& c) {
            store::NewOrder o;
            o.orderNum = "C" + std::to_string(++placed);
            o.customerId = f.bob;
            o.technicianId = f.facialOnly;
            o.projectId = f.massage60;
            o.startAt = at(start);
            o.minutes = 60;
            o.baseFen = o.monyFen = 19800;
            o.state = state;
            o.createdAt = util::DateTime{2015, 3, 1}.seconds();
            if (state == 1) o.finishedAt = *o.startAt + 3600;
            return store::SeedStore::order(c, o);
        });
    };
    auto token = s.store().sessions.create({store::Role::technician, f.facialOnly}, util::kDay);
    auto current = [&]() -> std::string {
        auto found = s.store().orders.currentForSession(f.facialOnly, token, s.store().clock()());
        if (!found) return "refused";
        return *found ? (**found)["id"].get<std::string>() : "none";
    };
    EXPECT_EQ(current(), "none");
    place("2015-03-09 08:00", 1);
    place("2015-03-09 09:00", -2);
    place("2015-03-09 07:00", -3);
    EXPECT_EQ(current(), "none");
    auto later = place("2015-03-12 10:00", -1);
    EXPECT_EQ(current(), std::to_string(later));
    auto sooner = place("2015-03-11 10:00", -1);
    place("2015-03-11 11:00", -1);
    // The same start, a higher id: only where no constraint of the database keeps his orders
    // apart (SQLite's bookings check his time inside their write).
    if (s.store().db.backend() == store::Backend::sqlite) place("2015-03-11 10:00", -1);
    EXPECT_EQ(current(), std::to_string(sooner));
    auto underWay = place("2015-03-13 10:00", 0);
    EXPECT_EQ(current(), std::to_string(underWay));
    // Only his own session reads it.
    auto other = s.store().sessions.create({store::Role::technician, f.near}, util::kDay);
    EXPECT_FALSE(s.store().orders.currentForSession(f.facialOnly, other, s.store().clock()()));
}

} // namespace
} // namespace orvessa::testing
