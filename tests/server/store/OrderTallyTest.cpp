// The database's own count of each person's orders per state follows every way an order comes,
// changes state or goes, on either back end.

#include "FlowServer.h"

namespace orvessa::testing {
namespace {

// Rows where the kept count and a count of the orders disagree.
std::vector<std::string> mismatches(store::Store& st) {
    std::vector<std::string> out;
    st.db.read([&](store::Connection& c) {
        // The counts are made afresh from orderform and joined in full, so a pair missing on
        // either side is still compared, with coalesce turning its absence into 0. A kept row that
        // has fallen to 0 therefore agrees with having no orders. An order without a technician
        // counts for its customer alone.
        auto q = c.prepare(
            "WITH counted AS ("
            "  SELECT 'customer' AS role, customer_id AS owner_id, state, count(*) AS n FROM orderform "
            "  GROUP BY customer_id, state "
            "  UNION ALL SELECT 'technician', technician_id, state, count(*) FROM orderform "
            "  WHERE technician_id IS NOT NULL GROUP BY technician_id, state) "
            "SELECT coalesce(k.role, t.role), coalesce(k.owner_id, t.owner_id), coalesce(k.state, t.state), "
            "  coalesce(k.n, 0), coalesce(t.n, 0) "
            "FROM counted k FULL JOIN order_tally t ON t.role = k.role AND t.owner_id = k.owner_id AND t.state = "
            "k.state "
            "WHERE coalesce(k.n, 0) <> coalesce(t.n, 0)");
        // Each disagreement becomes a readable line, so a failed comparison with the empty vector
        // prints whose count is off and both numbers.
        while (q.step())
            out.push_back(q.text(0) + " " + q.text(1) + " state " + q.text(2) + ": " + q.text(3) + " orders, kept " +
                          q.text(4));
    });
    return out;
}

TEST(OrderTally, FollowsBookingsTransitionsAndDeletions) {
    FlowServer s;
    const auto& f = s.fx();
    // Checked before anything is changed, so that a later mismatch can be put down to the steps
    // just before it.
    EXPECT_EQ(mismatches(s.store()), std::vector<std::string>{}) << "after the fixture";
    auto alice = s.login(Fixture::alicePhone);
    auto near = s.login(Fixture::nearPhone);
    auto book = [&](const char* time) {
        auto a = s.get("orderform_saveOrderform", bookingVars(f, time, "198"), alice);
        EXPECT_EQ(a.body["message"], "1") << a.raw;
        return a.body["orderform"]["id"].get<std::string>();
    };
    auto cancelled = book("2015-3-8 20:00:00");
    EXPECT_EQ(s.get("orderform_cancel", {{"id", cancelled}}, alice).body["message"], "1");
    auto served = book("2015-3-8 21:00:00");
    // Paying from the balance needs funds: 100000 fen covers the price of 198, which is 19800 fen.
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE customer SET balance_fen = 100000 WHERE id = ?").with(f.alice).run();
    });
    // Payment, start and finish have to come in this order. Each changes the state, so the kept
    // count must drop in the old state and rise in the new one, for customer and technician alike.
    EXPECT_EQ(s.get("orderform_beforeStart", {{"id", served}}, alice).body["message"], "1");
    s.setNow(at("2015-03-08 20:30")); // started when it is due
    EXPECT_EQ(s.get("orderform_underWay", {{"id", served}}, near).body["message"], "1");
    EXPECT_EQ(s.get("orderform_finishOrderform", {{"id", served}, {"tId", str(f.near)}, {"addMoney", ""}}, near)
                  .body["message"],
              "1");
    EXPECT_EQ(mismatches(s.store()), std::vector<std::string>{}) << "after bookings and transitions";

    // Reassigning an order and removing one, as an operator would in the database.
    s.store().db.write([&](store::Connection& c) {
        // Both owners change in one statement while the state stays, so the counts must move from
        // Alice to Bob and from one technician to the other. Plain SQL goes past the server's
        // handlers, which leaves the database to keep the tally.
        c.prepare("UPDATE orderform SET technician_id = ?, customer_id = ? WHERE id = ?")
            .with(f.dayShift, f.bob, std::int64_t{std::stoll(served)})
            .run();
        // Coupon copies that name the order go first, so that none is left pointing at a deleted
        // order.
        c.prepare("DELETE FROM customer_coupon WHERE used_order_id = ?")
            .with(std::int64_t{std::stoll(cancelled)})
            .run();
        c.prepare("DELETE FROM orderform WHERE id = ?").with(std::int64_t{std::stoll(cancelled)}).run();
    });
    EXPECT_EQ(mismatches(s.store()), std::vector<std::string>{}) << "after a reassignment and a deletion";

    // The order finished for Alice now belongs to Bob, so his paged list has to count it in its
    // total.
    auto list = s.get("orderform_pageQueryByCustomerAndState",
                      {{"cId", str(f.bob)}, {"state", "1"}, {"page", "1"}, {"rows", "10"}}, s.login(Fixture::bobPhone));
    EXPECT_EQ(list.body["pagination"]["total"], 1) << list.raw;
}

} // namespace
} // namespace orvessa::testing
