// Every order state against every action, money moving once, and who may act.

#include "FlowServer.h"

#include <functional>
#include <map>

namespace orvessa::testing {
namespace {

// Checks the life of an order by sending the server's operations as its customer or its technician
// and comparing the message, cause, state and balance that come back. order() writes a row
// straight into the wanted state and moves the clock near its start; act() then sends one action
// as the person entitled to it. Each new order moves the clock again, so a test that needs another
// time sets it after the last order() call. Amounts are seeded in fen, while the answers and the
// typed additional amounts are in yuan.
class OrderStates : public ::testing::Test {
protected:
    FlowServer s;
    // Members are initialised in the order they are declared: the server must come first, as the
    // fixture reference and both logins use it.
    const Fixture& f = s.fx();
    std::string alice = s.login(Fixture::alicePhone);
    std::string near = s.login(Fixture::nearPhone);
    // Counts the orders placed, which gives each its own number and its own start.
    int slot = 0;
    // Booked start by order id, for tests that place the clock relative to it.
    std::map<std::int64_t, util::CivilSeconds> starts;

    // An order of Alice with the near technician, straight into the given state. The clock
    // then stands half an hour before its start, when its technician may start it.
    std::int64_t order(int state, util::Fen mony = 10000, std::optional<util::Fen> addMoney = std::nullopt,
                       std::optional<std::int64_t> copy = std::nullopt) {
        store::NewOrder o;
        o.orderNum = "T" + std::to_string(++slot);
        o.customerId = f.alice;
        o.technicianId = f.near;
        o.projectId = f.massage60;
        o.addressId = f.aliceHome;
        o.contactName = "Alice";
        o.contactPhone = Fixture::alicePhone;
        o.addr = "上海市 杨浦区 国定路1号";
        // The slot was raised above, so the first order starts at 12:00 on 10 March, the second at
        // 14:00. The two hours between them keep the technician's orders from overlapping.
        o.startAt = at("2015-03-10 10:00") + slot * 2 * util::kHour;
        o.baseFen = o.monyFen = mony;
        o.addMoneyFen = addMoney;
        o.customerCouponId = copy;
        o.state = state;
        // States -3 (unpaid) and -2 (cancelled) carry no payment. The others count as paid from
        // the balance although nothing was taken from it, so cancelling such an order raises the
        // balance above what it was.
        if (state != -3 && state != -2) o.paidBy = "balance";
        o.createdAt = at("2015-03-08 08:00");
        auto id = s.store().db.write([&](store::Connection& c) { return store::SeedStore::order(c, o); });
        starts[id] = *o.startAt;
        // With several orders the clock follows the latest: after a second one it stands at 13:30,
        // when the first is already an hour and a half late.
        s.setNow(*o.startAt - 30 * util::kMinute);
        return id;
    }

    // Alice pays, pays the additional amount and cancels; the near technician starts and finishes.
    // The additional amount is used by "finish" alone, and an action not named here is sent as a
    // cancellation.
    Answer act(const std::string& action, std::int64_t id, const std::string& addMoney = "") {
        if (action == "pay") return s.get("orderform_beforeStart", {{"id", str(id)}}, alice);
        if (action == "start") return s.get("orderform_underWay", {{"id", str(id)}}, near);
        if (action == "finish")
            return s.get("orderform_finishOrderform", {{"id", str(id)}, {"tId", str(f.near)}, {"addMoney", addMoney}},
                         near);
        if (action == "payAdd")
            return s.get("orderform_obligationToFinish", {{"id", str(id)}, {"tId", str(f.near)}}, alice);
        return s.get("orderform_cancel", {{"id", str(id)}}, alice);
    }

    json balance() { return s.balance(Fixture::alicePhone); }
};

TEST_F(OrderStates, EveryStateAgainstEveryAction) {
    // The position in this list is the column in each row's "after", so the two must be changed
    // together.
    const char* actions[] = {"pay", "start", "finish", "payAdd", "cancel"};
    // The state each action leads to from each state; "" = refused, the state stays. The paid
    // order's start comes before the rows whose orders are under way, since a technician has
    // one order under way at a time.
    struct Row {
        int state;
        // In the row for -1, for example, "start" leads to 0 and "cancel" to -2, while the other
        // three are refused.
        const char* after[5];
    } table[] = {
        {-3, {"-1", "", "", "", "-2"}}, {-1, {"", "0", "", "", "-2"}}, {0, {"", "", "1", "", ""}},
        {2, {"", "", "", "1", ""}},     {1, {"", "", "", "", ""}},     {-2, {"", "", "", "", ""}},
    };
    for (const auto& row : table) {
        for (int i = 0; i < 5; ++i) {
            // Each of the thirty cells gets a fresh order, so no action sees the result of
            // another. An order in state 2 needs an additional amount still owed, here 5 yuan, for
            // "payAdd" to have something to pay.
            std::int64_t id = order(row.state, 1000, row.state == 2 ? std::optional<util::Fen>(500) : std::nullopt);
            auto a = act(actions[i], id);
            std::string expected = row.after[i];
            std::string label = std::to_string(row.state) + " " + actions[i];
            if (expected.empty()) {
                EXPECT_EQ(a.body["message"], "0") << label;
                // A refusal must also give a reason. A missing cause reads as empty here and fails
                // the check.
                EXPECT_FALSE(a.body.value("cause", "").empty()) << label;
                EXPECT_EQ(s.orderState(id, alice), std::to_string(row.state)) << label;
            } else {
                EXPECT_EQ(a.body["message"], "1") << label << " " << a.raw;
                EXPECT_EQ(s.orderState(id, alice), expected) << label;
            }
        }
    }
}

TEST_F(OrderStates, OneOrderUnderWayPerTechnician) {
    // Another technician's order under way (the fixture's) does not stand in the way.
    auto first = order(-1);
    // The clock now stands at 13:30, late for the 12:00 order and half an hour before the 14:00
    // one. Time refuses neither, which leaves the order under way as the only obstacle.
    auto second = order(-1);
    EXPECT_EQ(act("start", first).body["message"], "1");
    EXPECT_EQ(act("start", second).body["cause"], "您有正在服务的订单");
    EXPECT_EQ(s.orderState(first, alice), "0");
    EXPECT_EQ(s.orderState(second, alice), "-1");
    // Once the first is finished the second may start.
    EXPECT_EQ(act("finish", first).body["message"], "1");
    EXPECT_EQ(act("start", second).body["message"], "1");
    EXPECT_EQ(s.orderState(second, alice), "0");
}

TEST_F(OrderStates, StartsFromAnHourBeforeAndARefusedStartLeavesTheOrderCancellable) {
    struct Case {
        const char* what;
        // Minus 60 minutes is accepted and minus 61 refused, so the limit itself still counts as
        // in time.
        util::CivilSeconds clock; // where the clock stands, from the booked start
        bool anotherUnderWay;
        // When both reasons apply, as in the last case, the order under way is the one named.
        const char* cause; // nullptr: started
    } cases[] = {
        {"a day early", -util::kDay, false, "预约时间前60分钟内才能开始服务"},
        {"a minute too early", -61 * util::kMinute, false, "预约时间前60分钟内才能开始服务"},
        {"at the hour before", -60 * util::kMinute, false, nullptr},
        {"on time", 0, false, nullptr},
        {"late", 3 * util::kHour, false, nullptr},
        {"another order under way", -30 * util::kMinute, true, "您有正在服务的订单"},
        {"too early with another under way", -util::kDay, true, "您有正在服务的订单"},
    };
    for (const auto& c : cases) {
        std::optional<std::int64_t> serving;
        // Placed before the order under test, because each order() call moves the clock.
        if (c.anotherUnderWay) serving = order(0);
        auto id = order(-1);
        // Replaces the half hour before the start that order() has just set.
        s.setNow(starts[id] + c.clock);
        auto a = act("start", id);
        if (!c.cause) {
            EXPECT_EQ(a.body["message"], "1") << c.what << " " << a.raw;
            // Finished at once, since an order left under way would make the following cases fail
            // for the wrong reason.
            EXPECT_EQ(act("finish", id).body["message"], "1") << c.what;
            continue;
        }
        EXPECT_EQ(a.body["cause"], c.cause) << c.what;
        EXPECT_EQ(s.orderState(id, alice), "-1") << c.what;
        // Refused, the order is still the customer's to cancel, and the money goes back.
        auto before = balance();
        EXPECT_EQ(act("cancel", id).body["message"], "1") << c.what;
        EXPECT_EQ(s.orderState(id, alice), "-2") << c.what;
        // The order's 10000 fen come back as 100 yuan. The comparison allows for rounding, as the
        // sum is made in floating point.
        EXPECT_DOUBLE_EQ(balance().get<double>(), before.get<double>() + 100) << c.what;
        // Frees the technician for the next case.
        if (serving) { EXPECT_EQ(act("finish", *serving).body["message"], "1") << c.what; }
    }
}

TEST_F(OrderStates, BalanceMovesOnceForPaymentsAndRefunds) {
    EXPECT_EQ(balance(), 123.45);
    auto id = order(-3, 10000);
    EXPECT_EQ(act("pay", id).body["message"], "1");
    // The second payment is refused with the order's present state as the reason, and the balance
    // below shows that 100 yuan left only once: 123.45 to 23.45.
    EXPECT_EQ(act("pay", id).body["cause"], "订单已付款，尚未开始，不能支付");
    EXPECT_EQ(balance(), 23.45);
    EXPECT_EQ(act("cancel", id).body["message"], "1");
    EXPECT_EQ(act("cancel", id).body["cause"], "订单已取消，不能取消");
    EXPECT_EQ(balance(), 123.45);

    // 200 yuan against a balance of 123.45: the payment fails and the order stays unpaid.
    auto tooDear = order(-3, 20000);
    EXPECT_EQ(act("pay", tooDear).body["cause"], "余额不足");
    EXPECT_EQ(s.orderState(tooDear, alice), "-3");

    // Finishing with an additional amount waits for it; it is paid once.
    auto served = order(0, 5000);
    // The amount is in yuan, as the technician types it. Because it is still owed, the order goes
    // to state 2 rather than 1.
    EXPECT_EQ(act("finish", served, "50").body["message"], "1");
    auto record = s.get("orderform_findById", {{"id", str(served)}}, alice).body["orderform"];
    EXPECT_EQ(record["state"], "2");
    EXPECT_EQ(record["addMoney"], 50);
    EXPECT_EQ(act("payAdd", served).body["message"], "1");
    EXPECT_EQ(act("payAdd", served).body["message"], "0");
    // Only the additional 50 yuan were taken: 123.45 - 50 = 73.45. The order's own 50 were never
    // charged, as it was seeded already under way.
    EXPECT_EQ(balance(), 73.45);
    EXPECT_EQ(act("finish", served).body["message"], "0");
}

TEST_F(OrderStates, CancellingGivesTheCouponBack) {
    s.store().db.write([&](store::Connection& c) {
        // Order and copy point at each other, and the order's id is known only once it is placed.
        // So the copy is marked used first and linked to the order in a second write.
        c.prepare("UPDATE customer_coupon SET used = 1 WHERE id = ?").with(f.aliceCopyViable).run();
    });
    auto id = order(-3, 17800, std::nullopt, f.aliceCopyViable);
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE customer_coupon SET used_order_id = ? WHERE id = ?").with(id, f.aliceCopyViable).run();
    });
    // A hundred rows to a page keeps the whole list on the first one, so its size is the number of
    // usable copies.
    Vars list{{"cId", str(f.alice)}, {"page", "1"}, {"rows", "100"}};
    EXPECT_TRUE(s.get("coupons_showViableCouponses", list, alice).body["pagination"]["rows"].empty());
    EXPECT_EQ(act("cancel", id).body["message"], "1");
    EXPECT_EQ(s.get("coupons_showViableCouponses", list, alice).body["pagination"]["rows"].size(), 1u);
}

// The usable list counts the copies an unpaid order holds, which it leaves out: they are why a
// copy the customer has is missing there, until the order is paid (the copy is used) or
// cancelled (it is back).
TEST_F(OrderStates, TheUsableListCountsCopiesAnUnpaidOrderHolds) {
    // Puts a copy in the hands of a new unpaid order, linked both ways, and gives back the order's
    // id for a later step to cancel or pay.
    auto occupy = [&](std::int64_t copy) {
        s.store().db.write([&](store::Connection& c) {
            c.prepare("UPDATE customer_coupon SET used = 1 WHERE id = ?").with(copy).run();
        });
        auto id = order(-3, 10000, std::nullopt, copy);
        s.store().db.write([&](store::Connection& c) {
            c.prepare("UPDATE customer_coupon SET used_order_id = ? WHERE id = ?").with(id, copy).run();
        });
        return id;
    };
    // Carries the order's id from the step that places it to the one that cancels or pays it, so
    // the steps work only in the order given.
    std::int64_t held = 0;
    struct Step {
        const char* what;
        std::function<void()> act;
        int occupied;
        std::size_t usable;
    };
    // Paying and cancelling both bring the count back to 0, but only cancelling makes the copy
    // usable again. An expired copy is not counted even while held, as it would be missing from
    // the list anyway.
    const Step steps[] = {
        // The fixture's used copy has no order: it is used, not held.
        {"nothing held", [] {}, 0, 1},
        {"an unpaid order holds it", [&] { held = occupy(f.aliceCopyViable); }, 1, 0},
        {"that order cancelled", [&] { EXPECT_EQ(act("cancel", held).body["message"], "1"); }, 0, 1},
        {"held again", [&] { held = occupy(f.aliceCopyViable); }, 1, 0},
        {"that order paid", [&] { EXPECT_EQ(act("pay", held).body["message"], "1"); }, 0, 0},
        {"an expired copy held", [&] { occupy(f.aliceCopyExpired); }, 0, 0},
    };
    Vars list{{"cId", str(f.alice)}, {"page", "1"}, {"rows", "100"}};
    for (const auto& step : steps) {
        // Names the step in any failure below, including one raised inside the step's own action.
        SCOPED_TRACE(step.what);
        step.act();
        auto a = s.get("coupons_showViableCouponses", list, alice);
        ASSERT_EQ(a.body["message"], "1") << a.raw;
        EXPECT_EQ(a.body["occupiedCount"], step.occupied);
        EXPECT_EQ(a.body["pagination"]["rows"].size(), step.usable);
    }
    EXPECT_FALSE(s.get("coupons_showUsedCouponses", list, alice).body.contains("occupiedCount"));
}

TEST_F(OrderStates, OnlyTheOrdersOwnPeopleMayAct) {
    auto unpaid = order(-3);
    auto paid = order(-1);
    // Placed last, it leaves the clock at 15:30, past the paid order's 14:00 start. The refused
    // starts below are therefore not a matter of being early.
    auto serving = order(0);
    auto bob = s.login(Fixture::bobPhone);
    auto dayShift = s.login(Fixture::dayShiftPhone);
    struct Case {
        const char* what;
        const char* op;
        Vars vars;
        std::string cookie;
        // Someone in the right role whose order it is not hears that the order does not exist;
        // someone in the wrong role, or using another's id, is asked to log in. The amount cases
        // come from the right technician: 10000.01 is one fen over the cap.
        const char* cause;
    } cases[] = {
        {"another customer cancels", "orderform_cancel", {{"id", str(unpaid)}}, bob, "订单不存在"},
        {"another customer pays", "orderform_beforeStart", {{"id", str(unpaid)}}, bob, "订单不存在"},
        {"the technician cancels", "orderform_cancel", {{"id", str(paid)}}, near, "请先登录"},
        {"the customer starts", "orderform_underWay", {{"id", str(paid)}}, alice, "请先登录"},
        {"another technician starts", "orderform_underWay", {{"id", str(paid)}}, dayShift, "订单不存在"},
        {"finishing in another's name",
         "orderform_finishOrderform",
         {{"id", str(serving)}, {"tId", str(f.dayShift)}, {"addMoney", ""}},
         near,
         "请先登录"},
        {"a bad additional amount",
         "orderform_finishOrderform",
         {{"id", str(serving)}, {"tId", str(f.near)}, {"addMoney", "12a"}},
         near,
         "金额无效：addMoney"},
        {"an additional amount above the cap",
         "orderform_finishOrderform",
         {{"id", str(serving)}, {"tId", str(f.near)}, {"addMoney", "10000.01"}},
         near,
         "追加金额不能超过10000元"},
        {"a hundred thousand yuan more",
         "orderform_finishOrderform",
         {{"id", str(serving)}, {"tId", str(f.near)}, {"addMoney", "100000"}},
         near,
         "追加金额不能超过10000元"},
        {"nobody", "orderform_cancel", {{"id", str(unpaid)}}, "", "请先登录"},
    };
    for (const auto& c : cases) {
        auto a = s.get(c.op, c.vars, c.cookie);
        EXPECT_EQ(a.body["cause"], c.cause) << c.what;
    }
    // None of the refused calls may have changed anything: the three orders are still unpaid, paid
    // and under way.
    EXPECT_EQ(s.orderState(unpaid, alice), "-3");
    EXPECT_EQ(s.orderState(paid, alice), "-1");
    EXPECT_EQ(s.orderState(serving, alice), "0");
}

} // namespace
} // namespace orvessa::testing
