// Money and slots under parallel requests: whatever transaction mode the store uses, an order
// is paid once and a technician's time is booked once.

#include "FlowServer.h"

#include <future>
#include <regex>

namespace orvessa::testing {
namespace {

// Fires many requests at one server from separate threads, then checks the answers against what
// the database holds. The helper gives each call its index and returns the answers in index order,
// whatever order they finished in, so a test can tell from the position which request it was.
// Which request wins is left open; the checks accept any winner but not two.
template <class Fn>
std::vector<Answer> inParallel(int n, Fn fn) {
    std::vector<std::future<Answer>> futures;
    // The async policy is needed: with the default one a call may be put off until get(), and the
    // requests would run one after another.
    for (int i = 0; i < n; ++i) futures.push_back(std::async(std::launch::async, fn, i));
    std::vector<Answer> out;
    for (auto& f : futures) out.push_back(f.get());
    return out;
}

// The statement must have one placeholder, for the id, and yield a row, as a count always does.
std::int64_t scalar(store::Store& st, const std::string& sql, std::int64_t id) {
    return st.db.read([&](store::Connection& c) {
        auto q = c.prepare(sql);
        q.with(id);
        q.step();
        return q.integer(0);
    });
}

TEST(Parallel, AnOrderPaidTwiceAtOnceIsChargedOnce) {
    FlowServer s;
    const auto& f = s.fx();
    auto bob = s.login(Fixture::bobPhone);
    // 1000.00 would cover five payments of 198.00, so a second charge cannot be stopped merely by
    // an empty balance.
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE customer SET balance_fen = 100000 WHERE id = ?").with(f.bob).run();
    });
    // The online page is open as well; its confirm races the balance payments.
    auto page = s.getPath("/massagist/orderform_alipay?id=" + str(f.bobOrder)).raw;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, std::regex("id=\"confirm\" href=\"([^\"]+)\"")));
    std::string confirm = "/massagist/" + m[1].str();
    // Indexes divisible by three confirm the online page, 8 of the 24; the other 16 pay from the
    // balance.
    auto answers = inParallel(24, [&](int i) {
        return i % 3 == 0 ? s.getPath(confirm) : s.get("orderform_beforeStart", {{"id", str(f.bobOrder)}}, bob);
    });
    int balancePaid = 0;
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (i % 3 != 0 && answers[i].body.value("message", "") == "1") ++balancePaid;
    EXPECT_EQ(s.orderState(f.bobOrder, bob), "-1");
    EXPECT_EQ(scalar(s.store(), "SELECT count(*) FROM payment WHERE orderform_id = ? AND state = 'done'", f.bobOrder),
              1);
    auto balance = scalar(s.store(), "SELECT balance_fen FROM customer WHERE id = ?", f.bob);
    // Zero is right too, when the online confirm came first. The balance then stays at 100000;
    // otherwise it is 80200.
    EXPECT_LE(balancePaid, 1);
    EXPECT_EQ(balance, balancePaid == 1 ? 100000 - 19800 : 100000);
}

TEST(Parallel, OverlappingBookingsOfOneTechnicianMakeOneOrder) {
    FlowServer s;
    const auto& f = s.fx();
    auto alice = s.login(Fixture::alicePhone);
    auto bob = s.login(Fixture::bobPhone);
    // Two customers, one technician, an hour at 20:00 and one at 20:30: only one can be had.
    auto answers = inParallel(40, [&](int i) {
        bool a = i % 2 == 0;
        return s.get("orderform_saveOrderform",
                     {{"time", a ? "2015-3-8 20:00:00" : "2015-3-8 20:30:00"},
                      {"tId", str(f.near)},
                      {"addressId", str(a ? f.aliceHome : f.bobHome)},
                      {"projectId", str(f.massage60)},
                      {"cId", str(a ? f.alice : f.bob)},
                      {"ccId", ""},
                      {"mony", "198"},
                      {"isWeixin", "0"}},
                     a ? alice : bob);
    });
    int saved = 0;
    for (const auto& a : answers) {
        // Losing the slot must be an ordinary answer, not a server error.
        ASSERT_EQ(a.status, 200);
        if (a.body.value("message", "") == "1") ++saved;
    }
    EXPECT_EQ(saved, 1);
    // BETWEEN includes both ends, so the order is counted whether the 20:00 or the 20:30 booking
    // won.
    EXPECT_EQ(scalar(s.store(),
                     "SELECT count(*) FROM orderform WHERE technician_id = ? AND start_at BETWEEN " +
                         std::to_string(at("2015-03-08 20:00")) + " AND " + std::to_string(at("2015-03-08 20:30")),
                     f.near),
              1);
}

TEST(Parallel, StartsOfOneTechniciansOrdersAtOnceLeaveOneUnderWay) {
    // A whole day's orders may be started, so only the rule of one order under way decides.
    FlowServer s([](http::Settings& st) { st.startLead = util::kDay; });
    const auto& f = s.fx();
    auto near = s.login(Fixture::nearPhone);
    std::vector<std::int64_t> paid;
    s.store().db.write([&](store::Connection& c) {
        for (int i = 0; i < 8; ++i) {
            store::NewOrder o;
            o.orderNum = "P" + std::to_string(i);
            o.customerId = f.alice;
            o.technicianId = f.near;
            o.projectId = f.massage60;
            o.addressId = f.aliceHome;
            o.startAt = at("2015-03-08 16:00") + i * 2 * util::kHour;
            o.baseFen = o.monyFen = 19800;
            o.state = -1;
            o.paidBy = "balance";
            o.createdAt = at("2015-03-08 08:00");
            paid.push_back(store::SeedStore::order(c, o));
        }
    });
    auto answers = inParallel(24, [&](int i) {
        return s.get("orderform_underWay", {{"id", str(paid[i % paid.size()])}}, near);
    });
    int started = 0;
    for (const auto& a : answers) {
        ASSERT_EQ(a.status, 200);
        if (a.body.value("message", "") == "1") {
            ++started;
            continue;
        }
        // Refused because another is under way, or because this one is (a start asked twice).
        std::string cause = a.body.value("cause", "");
        EXPECT_TRUE(cause == "您有正在服务的订单" || cause == "订单正在服务中，不能开始服务") << cause;
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(scalar(s.store(), "SELECT count(*) FROM orderform WHERE technician_id = ? AND state = 0", f.near), 1);
}

} // namespace
} // namespace orvessa::testing
