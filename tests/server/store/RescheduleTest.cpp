// Moving a paid order to another start: the refusals a booking has and those of its own, the
// history and the texts of a move, and moves that race each other or a booking.

#include "FlowServer.h"

#include "wire/SmsTemplates.h"

#include <future>
#include <set>

namespace orvessa::testing {
namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own server
// and the paid order still at 14:00.
class Reschedule : public ::testing::Test {
protected:
    FlowServer s;
    // Members are initialised in the order they are declared: f refers into s and the login below
    // goes through it, so s must stay first.
    const Fixture& f = s.fx();
    std::string alice = s.login(Fixture::alicePhone);
    // The fixture's paid order: Alice's 90 minutes with the technician near at 14:00.
    static constexpr const char* kPaidStart = "2015-3-8 14:00:00";

    // The old start goes along with the new one, and the server refuses the move when it is no
    // longer the order's start. After a successful move a test must pass the new start as from, as
    // the default then fails.
    Answer move(std::int64_t order, const char* to, const std::string& cookie, const char* from = kPaidStart) {
        return s.get("orderform_reschedule", {{"id", str(order)}, {"oldTime", from}, {"time", to}}, cookie);
    }
    Answer book(const char* time) { return s.get("orderform_saveOrderform", bookingVars(f, time, "198"), alice); }
    // Read straight from the table, oldest move first, so entry 0 is the first move made and an
    // order that never moved gives an empty vector.
    std::vector<std::pair<util::CivilSeconds, util::CivilSeconds>> history(std::int64_t order) {
        auto c = s.store().db.acquire();
        auto st = c->prepare(
            "SELECT old_start_at, new_start_at FROM orderform_reschedule WHERE orderform_id = ? ORDER BY id");
        st.with(order);
        std::vector<std::pair<util::CivilSeconds, util::CivilSeconds>> out;
        while (st.step()) out.emplace_back(st.integer(0), st.integer(1));
        return out;
    }
    // Asked through the server with Alice's login, so it serves for her orders. The answer is in
    // the form 2015-03-08T14:00:00, unlike the 2015-3-8 14:00:00 that requests send.
    std::string startOf(std::int64_t order) {
        auto a = s.get("orderform_findById", {{"id", str(order)}}, alice);
        return a.body["orderform"].value("time", "");
    }
};

TEST_F(Reschedule, RefusedAsABookingIsAndWhereTheOrderCannotMove) {
    // An unpaid booking of his at 17:00 holds his time as any order does.
    ASSERT_EQ(book("2015-3-8 17:00:00").body["message"], "1");
    auto bob = s.login(Fixture::bobPhone);
    auto near = s.login(Fixture::nearPhone);
    const char* taken = "该美疗师此时段不可预约，请重新选择";
    // The exact cause is compared, so a row must run into the rule it names and not an earlier
    // one. In the first row, 90 minutes from 16:00 last until 17:30 and run into the 17:00
    // booking. Rows for other orders give those orders' own starts as from, or they would be
    // refused for a changed time instead.
    struct Case {
        const char* what;
        std::int64_t order;
        const char* to;
        std::string cookie;
        const char* from;
        const char* cause;
    } cases[] = {
        {"into a slot his next order holds", f.paidOrder, "2015-3-8 16:00:00", alice, kPaidStart, taken},
        {"too soon", f.paidOrder, "2015-3-8 10:00:00", alice, kPaidStart, "预约时间太近，请至少提前90分钟预约"},
        {"a start that has passed", f.paidOrder, "2015-3-8 08:30:00", alice, kPaidStart, "预约时间已过，请重新选择"},
        {"past the horizon", f.paidOrder, "2015-3-12 10:00:00", alice, kPaidStart,
         "预约时间超出可预约范围，请重新选择"},
        {"off the grid", f.paidOrder, "2015-3-8 16:15:00", alice, kPaidStart, "预约时间无效"},
        {"into the night's price", f.paidOrder, "2015-3-8 22:00:00", alice, kPaidStart,
         "新时间的价格与原订单不同，请取消后重新预约"},
        {"from a start it no longer has", f.paidOrder, "2015-3-8 19:00:00", alice, "2015-3-8 13:00:00",
         "订单时间已变更，请刷新后重试"},
        {"to the start it has", f.paidOrder, kPaidStart, alice, kPaidStart, "新的预约时间与原时间相同"},
        {"another customer's order", f.paidOrder, "2015-3-8 19:00:00", bob, kPaidStart, "订单不存在"},
        {"by its technician", f.paidOrder, "2015-3-8 19:00:00", near, kPaidStart, "请先登录"},
        {"by nobody", f.paidOrder, "2015-3-8 19:00:00", "", kPaidStart, "请先登录"},
        {"a started order", f.underWay, "2015-3-8 19:00:00", bob, "2015-3-8 10:00:00", "订单正在服务中，不能改期"},
        {"an unpaid order", f.bobOrder, "2015-3-9 14:00:00", bob, "2015-3-9 11:00:00", "订单尚未付款，不能改期"},
        {"a cancelled order", f.cancelledOrder, "2015-3-8 19:00:00", alice, "2015-3-8 18:00:00",
         "订单已取消，不能改期"},
        {"a finished order", f.finishedOrder, "2015-3-8 19:00:00", alice, "2015-3-8 08:00:00", "订单已完成，不能改期"},
    };
    for (const auto& c : cases) {
        auto a = move(c.order, c.to, c.cookie, c.from);
        EXPECT_EQ(a.body["message"], "0") << c.what << " " << a.raw;
        EXPECT_EQ(a.body["cause"], c.cause) << c.what;
    }
    // A refusal must write nothing: after all the rows the order still has its first start and no
    // history. This is also what lets so many rows share one order.
    EXPECT_EQ(startOf(f.paidOrder), "2015-03-08T14:00:00");
    EXPECT_TRUE(history(f.paidOrder).empty());
    // A day-shift technician's working times bound a move as they bound a booking: 14:00 is
    // outside them (the booking test's own case).
    auto dayShiftOrder =
        s.get("orderform_saveOrderform", bookingVars(f, "2015-3-8 12:00:00", "198", 0, f.dayShift), alice);
    ASSERT_EQ(dayShiftOrder.body["message"], "1") << dayShiftOrder.raw;
    // The answer carries ids as text, while the SQL parameter and move take a number.
    std::int64_t id = std::stoll(dayShiftOrder.body["orderform"]["id"].get<std::string>());
    // Paid (her balance does not cover it).
    s.store().db.write([&](store::Connection& c) {
        // An unpaid order is refused for that reason alone, which would hide the check of working
        // times below.
        c.prepare("UPDATE orderform SET state = -1, paid_by = 'online' WHERE id = ?").with(id).run();
    });
    // No other order is in the way here, yet the cause is the same as for a held slot: times
    // outside the technician's shift are answered as taken.
    EXPECT_EQ(move(id, "2015-3-8 14:00:00", alice, "2015-3-8 12:00:00").body["cause"], taken);
}

TEST_F(Reschedule, MovesTheOrderKeepsItsOldStartAndLetsItsTextsThrough) {
    // Into time it holds itself (14:00 to 15:30 overlaps 15:00 to 16:30).
    auto a = move(f.paidOrder, "2015-3-8 15:00:00", alice);
    // An assertion that ends the test, since everything below relies on the order standing at
    // 15:00.
    ASSERT_EQ(a.body["message"], "1") << a.raw;
    EXPECT_EQ(a.body["orderform"]["time"], "2015-03-08T15:00:00");
    // A move changes the time and leaves the order paid.
    EXPECT_EQ(a.body["orderform"]["state"], "-1");
    EXPECT_EQ(startOf(f.paidOrder), "2015-03-08T15:00:00");
    // The size is asserted first because the next lines index entry 0, which must exist.
    ASSERT_EQ(history(f.paidOrder).size(), 1u);
    EXPECT_EQ(history(f.paidOrder)[0].first, at("2015-03-08 14:00"));
    EXPECT_EQ(history(f.paidOrder)[0].second, at("2015-03-08 15:00"));
    // The time it left is free for another booking; the time it took is not.
    EXPECT_EQ(book("2015-3-8 13:00:00").body["message"], "1");
    // The order now runs from 15:00 to 16:30, so a booking at 16:00 would begin within its last
    // half hour.
    EXPECT_EQ(book("2015-3-8 16:00:00").body["cause"], "该美疗师此时段不可预约，请重新选择");

    // The caller supplies the whole text, and the server answers 1 when it relays it and 0 when it
    // does not. That makes the answer enough to tell which texts it accepts.
    auto send = [&](const std::string& phone, const std::string& msg) {
        return s.get("customer_sendMessage", {{"phoneNum", phone}, {"msg", msg}}, alice).body.value("message", "");
    };
    // These are the order's contact details as the text to the technician must state them.
    const std::string contact = "Alice", phone = Fixture::alicePhone, addr = "上海市 杨浦区 国定路1号";
    // The refused rows each change one thing in an accepted text: the new start, the old start or
    // the recipient. The move made was 14:00 to 15:00, so a text naming 16:00 as the new start, or
    // 12:00 as the old one, matches no move.
    struct Text {
        const char* what;
        std::string to, msg;
        bool relayed;
    } texts[] = {
        {"to the customer", Fixture::alicePhone,
         wire::sms::rescheduled("2015-03-08T15:00:00", "近处", Fixture::nearPhone, "400-820-6166"), true},
        {"to the technician", Fixture::nearPhone,
         wire::sms::rescheduledPeer(contact, phone, "2015-03-08T14:00:00", "2015-03-08T15:00:00", addr), true},
        {"to the customer with a start it does not have", Fixture::alicePhone,
         wire::sms::rescheduled("2015-03-08T16:00:00", "近处", Fixture::nearPhone, "400-820-6166"), false},
        {"to the technician with an old start it never had", Fixture::nearPhone,
         wire::sms::rescheduledPeer(contact, phone, "2015-03-08T12:00:00", "2015-03-08T15:00:00", addr), false},
        {"to a stranger", "13712345678",
         wire::sms::rescheduledPeer(contact, phone, "2015-03-08T14:00:00", "2015-03-08T15:00:00", addr), false},
    };
    for (const auto& t : texts) EXPECT_EQ(send(t.to, t.msg), t.relayed ? "1" : "0") << t.what;

    // A second move has texts of its own.
    ASSERT_EQ(move(f.paidOrder, "2015-3-8 18:00:00", alice, "2015-3-8 15:00:00").body["message"], "1");
    // The second move adds a row and leaves the first: 14:00 to 15:00, then 15:00 to 18:00.
    EXPECT_EQ(history(f.paidOrder).size(), 2u);
    auto outbox = [&] {
        auto c = s.store().db.acquire();
        auto st = c->prepare("SELECT count(*) FROM sms_outbox WHERE template = 'rescheduledPeer'");
        return st.step() ? st.integer(0) : -1;
    };
    // The texts sent above may already have left rows of this template, so the difference is what
    // counts.
    auto before = outbox();
    EXPECT_EQ(send(Fixture::nearPhone,
                   wire::sms::rescheduledPeer(contact, phone, "2015-03-08T15:00:00", "2015-03-08T18:00:00", addr)),
              "1");
    // The answer alone would not show that a new text was queued; one more row does, so the second
    // move's text was not taken for a repeat of the first.
    EXPECT_EQ(outbox(), before + 1);
}

TEST_F(Reschedule, APlanWithoutTheOrderOffersWhatItsMoveAccepts) {
    // An unpaid booking of his at 16:30 holds time after the order's 14:00 to 15:30.
    ASSERT_EQ(book("2015-3-8 16:30:00").body["message"], "1");
    // Gives the starts the plan lists as taken. Without an order the orderId parameter is left out
    // altogether, which asks for the ordinary plan.
    auto taken = [&](const std::string& cookie, std::optional<std::int64_t> order) {
        Vars vars{{"id", str(f.near)}, {"projectTime", "90"}, {"date", "2015-3-8"}};
        if (order) vars.emplace("orderId", str(*order));
        auto a = s.get("technician_queryPlanByDate", vars, cookie);
        EXPECT_EQ(a.body["message"], "1") << a.raw;
        std::set<std::string> out;
        // Skips the ten characters of the date and the separator, and keeps hours and minutes,
        // such as 14:00.
        for (const auto& t : a.body["planTimes"]) out.insert(t.get<std::string>().substr(11, 5));
        return out;
    };
    // Both plans are read once, before any move. They stay valid through the loop because each
    // accepted move is undone.
    const auto plain = taken("", std::nullopt), moving = taken(alice, f.paidOrder);
    // A true means the start is listed as taken. The length asked for is 90 minutes, so 15:00 ends
    // at 16:30 just as the booking begins, while 15:30 would last until 17:00 and run into it.
    struct Case {
        const char* start;
        bool takenPlain, takenMoving;
    } cases[] = {
        {"12:30", false, false}, // ends as the order begins
        {"13:00", true, false},  // into the order's own time, from before
        {"14:00", true, false},  // its own start: free of others (the page offers no move to it)
        {"14:30", true, false},  // half an hour later
        {"15:00", true, false},  // ends as the next booking begins
        {"15:30", true, true},   // partly its own time, but into the next booking
        {"16:00", true, true},   // into the next booking
        {"18:00", false, false}, // after it
        {"22:00", false, true},  // free, but at the night's price, which the paid order has not
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plain.count(c.start) == 1, c.takenPlain) << c.start;
        EXPECT_EQ(moving.count(c.start) == 1, c.takenMoving) << c.start;
        // The plan shows the order's own start as free, but a move to it is refused as no change,
        // so the two cannot be compared here.
        if (std::string(c.start) == "14:00") continue;
        // What the plan offers the move accepts, and what it holds the move refuses.
        const std::string to = std::string("2015-3-8 ") + c.start + ":00";
        auto a = move(f.paidOrder, to.c_str(), alice);
        EXPECT_EQ(a.body["message"], c.takenMoving ? "0" : "1") << c.start << " " << a.raw;
        if (a.body["message"] == "1") {
            // Puts the order back at 14:00, naming the start it has just taken as the old one. If
            // this failed, the later cases would be refused for a stale old start, so the test
            // ends here instead.
            ASSERT_EQ(move(f.paidOrder, kPaidStart, alice, to.c_str()).body["message"], "1");
        }
    }

    // Only the order's customer plans without it, and only with its technician.
    auto bob = s.login(Fixture::bobPhone);
    auto near = s.login(Fixture::nearPhone);
    // Only the last row has the right customer: the order is hers, but the plan asked for is
    // another technician's, and the answer is the same as for an order that does not exist.
    struct Refused {
        const char* what;
        std::string cookie, technician;
        const char* cause;
    } refused[] = {
        {"another customer", bob, str(f.near), "订单不存在"},
        {"its technician", near, str(f.near), "请先登录"},
        {"nobody", "", str(f.near), "请先登录"},
        {"another technician's plan", alice, str(f.dayShift), "订单不存在"},
    };
    for (const auto& r : refused) {
        auto a =
            s.get("technician_queryPlanByDate",
                  {{"id", r.technician}, {"projectTime", "90"}, {"date", "2015-3-8"}, {"orderId", str(f.paidOrder)}},
                  r.cookie);
        EXPECT_EQ(a.body["message"], "0") << r.what << " " << a.raw;
        EXPECT_EQ(a.body["cause"], r.cause) << r.what;
    }
}

TEST_F(Reschedule, OfMovesSentAtOnceFromOnePageOnlyOneIsMade) {
    // Two starts appear twice, so the same move sent again is covered as well as moves to
    // different times.
    const char* starts[] = {"2015-3-8 16:00:00", "2015-3-8 17:00:00", "2015-3-8 18:00:00",
                            "2015-3-8 19:00:00", "2015-3-8 16:00:00", "2015-3-8 17:00:00"};
    std::vector<std::future<Answer>> answers;
    // The loop variable is captured by value, as it may have changed by the time the thread reads
    // it.
    for (const char* to : starts)
        answers.push_back(std::async(std::launch::async, [&, to] { return move(f.paidOrder, to, alice); }));
    int moved = 0, refused = 0;
    for (auto& a : answers) {
        // A future gives up its value once, so the answer is kept for both checks.
        auto answer = a.get();
        if (answer.body.value("message", "") == "1")
            ++moved;
        else if (answer.body.value("cause", "") == "订单时间已变更，请刷新后重试")
            ++refused;
    }
    EXPECT_EQ(moved, 1);
    // All six requests name 14:00 as the old start. Once one has moved the order, that no longer
    // holds for the other five. An answer with any other cause is counted nowhere and makes this
    // fail.
    EXPECT_EQ(refused, std::size(starts) - 1);
    EXPECT_EQ(history(f.paidOrder).size(), 1u);
}

TEST_F(Reschedule, AMoveAndBookingsOfOneSlotAtOnceLeaveOneOrderThere) {
    constexpr int bookings = 12;
    std::vector<std::future<bool>> done;
    // The move takes 20:00 to 21:30 and competes with twelve bookings at 20:00. Either kind may
    // win; the test asks only that a single one does.
    done.push_back(std::async(std::launch::async, [&] {
        return move(f.paidOrder, "2015-3-8 20:00:00", alice).body.value("message", "") == "1";
    }));
    for (int i = 0; i < bookings; ++i)
        done.push_back(
            std::async(std::launch::async, [&] { return book("2015-3-8 20:00:00").body.value("message", "") == "1"; }));
    int made = 0;
    // Waiting for every request here also means that nothing is still writing when the orders are
    // counted below.
    for (auto& d : done) made += d.get() ? 1 : 0;
    EXPECT_EQ(made, 1);
    auto c = s.store().db.acquire();
    auto st = c->prepare(
        "SELECT count(*) FROM orderform WHERE technician_id = ? AND state <> -2 AND start_at >= ? AND start_at < ?");
    // The window takes in starts from 19:00 up to, but not including, 21:30, when the moved order
    // would end. If a booking won, the paid order is still at 14:00 and falls outside it.
    st.with(f.near, at("2015-03-08 19:00"), at("2015-03-08 21:30"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 1);
}

} // namespace
} // namespace orvessa::testing
