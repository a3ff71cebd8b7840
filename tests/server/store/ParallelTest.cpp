// Money, coupons and slots under parallel requests: whatever transaction mode the store uses,
// an order is paid once, a coupon used once and a technician's time booked once; on PostgreSQL
// the database itself refuses the second of two overlapping orders.

#include "FlowServer.h"

#include "store/SeedStore.h"

#include <future>
#include <regex>

namespace orvessa::testing {
namespace {

template <class Fn>
std::vector<Answer> inParallel(int n, Fn fn) {
    std::vector<std::future<Answer>> futures;
    for (int i = 0; i < n; ++i) futures.push_back(std::async(std::launch::async, fn, i));
    std::vector<Answer> out;
    for (auto& f : futures) out.push_back(f.get());
    return out;
}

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
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE customer SET balance_fen = 100000 WHERE id = ?").with(f.bob).run();
    });
    // The online page is open as well; its confirm races the balance payments.
    auto page = s.getPath("/massagist/orderform_alipay?id=" + str(f.bobOrder), bob).raw;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, std::regex("id=\"confirm\" href=\"([^\"]+)\"")));
    std::string confirm = "/massagist/" + m[1].str();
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
        ASSERT_EQ(a.status, 200);
        if (a.body.value("message", "") == "1") ++saved;
    }
    EXPECT_EQ(saved, 1);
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

TEST(Parallel, OneCouponPricesOneOfManyParallelBookings) {
    FlowServer s;
    const auto& f = s.fx();
    auto alice = s.login(Fixture::alicePhone);
    // Twenty slots apart from each other, all priced with the same copy (198 - 20).
    auto answers = inParallel(20, [&](int i) {
        std::string time = "2015-3-" + std::to_string(9 + i / 10) + " " + std::to_string(10 + i % 10) + ":00:00";
        return s.get("orderform_saveOrderform", bookingVars(f, time, "178", 0, 0, str(f.aliceCopyViable)), alice);
    });
    int saved = 0;
    for (const auto& a : answers) {
        ASSERT_EQ(a.status, 200);
        if (a.body.value("message", "") == "1")
            ++saved;
        else
            EXPECT_EQ(a.body.value("cause", ""), "优惠券已使用") << a.raw;
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(scalar(s.store(), "SELECT count(*) FROM orderform WHERE customer_coupon_id = ?", f.aliceCopyViable), 1);
    EXPECT_EQ(scalar(s.store(),
                     "SELECT count(*) FROM customer_coupon cc JOIN orderform o ON o.id = cc.used_order_id "
                     "WHERE cc.id = ? AND cc.used = 1 AND o.customer_coupon_id = cc.id",
                     f.aliceCopyViable),
              1);
}

// An order of the near technician, unpaid, of an hour from start.
store::NewOrder orderAt(const Fixture& f, const char* start, const std::string& num) {
    store::NewOrder o;
    o.orderNum = num;
    o.customerId = f.bob;
    o.technicianId = f.near;
    o.projectId = f.massage60;
    o.startAt = at(start);
    o.baseFen = o.monyFen = 19800;
    o.createdAt = at("2015-03-08 08:00");
    return o;
}

// A connection inside a transaction of its own, ended by the test.
class OpenTransaction {
public:
    explicit OpenTransaction(store::Database& db) : c_(db.acquire()) { c_->begin("BEGIN"); }
    ~OpenTransaction() {
        if (!ended_) end(false);
    }
    store::Connection& operator*() { return *c_; }
    void end(bool commit) {
        ended_ = true;
        c_->end(commit);
    }

private:
    store::Database::Lease c_;
    bool ended_ = false;
};

// Waits until a session of this database waits for a lock another holds.
void untilOneWaitsForALock(store::Database& db) {
    for (;;) {
        auto c = db.acquire();
        auto st = c->prepare(
            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'");
        if (st.step() && st.integer(0) > 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The copy is being used by another transaction (another booking, on this instance or another)
// when a booking reads it: the booking waits for it and finds it used, rather than reading it
// from before and using it a second time.
TEST(RowLocks, ABookingWaitsForTheCouponAnotherIsUsingAndFindsItUsed) {
    FlowServer s;
    if (s.store().db.backend() != store::Backend::postgres)
        GTEST_SKIP() << "SQLite's writers take turns: nobody else uses the copy meanwhile";
    const auto& f = s.fx();
    auto alice = s.login(Fixture::alicePhone);
    OpenTransaction other(s.store().db);
    (*other)
        .prepare("UPDATE customer_coupon SET used = 1, used_order_id = ? WHERE id = ?")
        .with(f.paidOrder, f.aliceCopyViable)
        .run();
    auto booking = std::async(std::launch::async, [&] {
        return s.get("orderform_saveOrderform",
                     bookingVars(f, "2015-3-9 10:00:00", "178", 0, 0, str(f.aliceCopyViable)), alice);
    });
    untilOneWaitsForALock(s.store().db);
    other.end(true);
    auto answer = booking.get();
    EXPECT_EQ(answer.body.value("cause", ""), "优惠券已使用") << answer.raw;
    EXPECT_EQ(scalar(s.store(), "SELECT used_order_id FROM customer_coupon WHERE id = ?", f.aliceCopyViable),
              f.paidOrder);
    EXPECT_EQ(scalar(s.store(), "SELECT count(*) FROM orderform WHERE customer_coupon_id = ?", f.aliceCopyViable), 0);
}

// Which orders of a technician can stand beside one another, by the database's own constraint.
TEST(NoOverlap, TheDatabaseRefusesATechniciansOverlappingOrders) {
    TestServer s;
    if (s.store().db.backend() != store::Backend::postgres)
        GTEST_SKIP() << "SQLite's writers take turns; the booking checks the time inside its write";
    const auto& f = s.fx();
    auto& db = s.store().db;
    OpenTransaction first(db);
    store::SeedStore::order(*first, orderAt(f, "2015-03-09 10:00", "X0"));
    struct Case {
        const char* what;
        store::NewOrder order;
        bool stands;
    };
    int n = 0;
    auto with = [&](const char* start, auto change) {
        auto o = orderAt(f, start, "X" + std::to_string(++n));
        change(o);
        return o;
    };
    auto same = [](store::NewOrder&) {};
    const Case cases[] = {
        {"the same hour", with("2015-03-09 10:00", same), false},
        {"half an hour later", with("2015-03-09 10:30", same), false},
        {"ninety minutes from an hour before", with("2015-03-09 09:00", [](auto& o) { o.minutes = 90; }), false},
        {"ninety minutes ending as it starts", with("2015-03-09 08:30", [](auto& o) { o.minutes = 90; }), true},
        {"paid, half an hour before", with("2015-03-09 09:30", [](auto& o) { o.state = -1; }), false},
        {"ending as it starts", with("2015-03-09 09:00", same), true},
        {"starting as it ends", with("2015-03-09 11:00", same), true},
        {"cancelled, the same hour", with("2015-03-09 10:00", [](auto& o) { o.state = -2; }), true},
        {"another technician's", with("2015-03-09 10:00", [&](auto& o) { o.technicianId = f.facialOnly; }), true},
    };
    first.end(true);
    for (const auto& c : cases) {
        // Rolled back at the end, so each case meets the first order alone.
        OpenTransaction t(db);
        std::string refusal;
        try {
            store::SeedStore::order(*t, c.order);
        } catch (const store::DatabaseError& e) { refusal = e.sqlstate(); }
        EXPECT_EQ(refusal, c.stands ? "" : "23P01") << c.what;
    }
}

// Two transactions each insert an overlapping order of one technician; neither sees the other's
// before it commits. The second waits for the first, and is refused when it commits (and stands
// when it rolls back). A booking that read the time free meanwhile is answered as a taken slot.
TEST(NoOverlap, OfTwoConcurrentOverlappingOrdersTheSecondWaitsAndIsRefused) {
    FlowServer s;
    if (s.store().db.backend() != store::Backend::postgres)
        GTEST_SKIP() << "SQLite's writers take turns; the booking checks the time inside its write";
    const auto& f = s.fx();
    auto& db = s.store().db;
    for (bool commit : {true, false}) {
        std::string hour = commit ? "10" : "14";
        OpenTransaction first(db), second(db);
        store::SeedStore::order(*first, orderAt(f, ("2015-03-09 " + hour + ":00").c_str(), "A" + hour));
        auto refusal = std::async(std::launch::async, [&] {
            try {
                store::SeedStore::order(*second, orderAt(f, ("2015-03-09 " + hour + ":30").c_str(), "B" + hour));
                second.end(true);
                return std::string();
            } catch (const store::DatabaseError& e) { return e.sqlstate(); }
        });
        untilOneWaitsForALock(db);
        first.end(commit);
        EXPECT_EQ(refusal.get(), commit ? "23P01" : "") << (commit ? "committed" : "rolled back");
    }
    // The same race through a booking: its facts read the time free while the other order is
    // not committed; its insert waits for it and gets the usual refusal.
    auto alice = s.login(Fixture::alicePhone);
    OpenTransaction first(db);
    store::SeedStore::order(*first, orderAt(f, "2015-03-09 18:00", "C"));
    auto booking = std::async(std::launch::async, [&] {
        return s.get("orderform_saveOrderform", bookingVars(f, "2015-3-9 18:30:00", "198"), alice);
    });
    untilOneWaitsForALock(db);
    first.end(true);
    auto answer = booking.get();
    EXPECT_EQ(answer.body.value("cause", ""), "该美疗师此时段不可预约，请重新选择") << answer.raw;
    EXPECT_EQ(scalar(s.store(),
                     "SELECT count(*) FROM orderform WHERE technician_id = ? AND start_at >= " +
                         std::to_string(at("2015-03-09 17:00")),
                     f.near),
              1);
}

} // namespace
} // namespace orvessa::testing
