// Pricing, saving orders (with every refusal), on-call orders, and one slot booked by many at once.

#include "FlowServer.h"

#include "store/Pricing.h"

#include <future>

namespace orvessa::testing {
namespace {

using store::CouponTerms;
using store::priceOf;

TEST(Pricing, NightSurchargeAndCoupons) {
    // As the cases use them: the first value is 0 for an amount off and 1 for a rate, the second
    // is that amount in fen, the third the rate in thousandths, and the last the sum that must be
    // reached, or none. So 800 turns 19800 into 15840.
    CouponTerms amount20{0, 2000, 1000, 10000};
    CouponTerms amount20Lmt300{0, 2000, 1000, 30000};
    CouponTerms rate80{1, 0, 800, std::nullopt};
    CouponTerms rate85Lmt240{1, 0, 850, 24000};
    CouponTerms amount500{0, 50000, 1000, std::nullopt};
    // The night surcharge is a quarter of the base and comes before the coupon. A base of 24000 at
    // 22:00 becomes 30000, which reaches the 30000 limit, and 2000 off leaves 28000. The rate
    // works on the raised sum too: 24750 × 0.85 = 21037.5, rounded up to 21038.
    struct Case {
        util::Fen base;
        const char* start; // nullptr: on call
        std::optional<CouponTerms> coupon;
        util::Fen total;
        bool applied;
    } cases[] = {
        {19800, "2015-03-08 21:30", std::nullopt, 19800, false},
        {19800, "2015-03-08 22:00", std::nullopt, 24750, false}, // from 22:00
        {19800, "2015-03-09 00:30", std::nullopt, 24750, false},
        {19800, "2015-03-09 04:30", std::nullopt, 24750, false},
        {19800, "2015-03-09 05:00", std::nullopt, 19800, false}, // to before 05:00
        {28850, "2015-03-08 23:00", std::nullopt, 36063, false}, // 360.625 rounds up
        {19800, "2015-03-08 10:00", amount20, 17800, true},
        {19800, "2015-03-08 10:00", amount20Lmt300, 19800, false}, // lmt not reached
        {24000, "2015-03-08 22:00", amount20Lmt300, 28000, true},  // the surcharge reaches it
        {19800, "2015-03-08 10:00", rate80, 15840, true},
        {19800, "2015-03-08 10:00", rate85Lmt240, 19800, false},
        {19800, "2015-03-08 22:00", rate85Lmt240, 21038, true}, // 247.5 * 0.85 = 210.375
        {19800, "2015-03-08 10:00", amount500, 0, true},        // never below 0
        {19800, nullptr, std::nullopt, 19800, false},
    };
    for (const auto& c : cases) {
        // Left empty for an on-call order, which has no start and so no night surcharge.
        std::optional<util::CivilSeconds> start;
        if (c.start) start = at(c.start);
        auto p = priceOf(c.base, start, c.coupon);
        EXPECT_EQ(p.total, c.total) << c.base << " " << (c.start ? c.start : "on call");
        EXPECT_EQ(p.couponApplied, c.applied) << c.base << " " << (c.start ? c.start : "on call");
        // The parts must add up to the total. For the 50000 coupon on 19800 this means the
        // reported discount is cut to 19800, not just the total held at 0.
        EXPECT_EQ(p.base + p.surcharge - p.discount, p.total);
    }
}

// Base of the booking tests: a server, its fixture ids and Alice's session. GoogleTest builds a
// new object for each test, and the members depend on `s` being initialised first.
class Booking : public ::testing::Test {
protected:
    FlowServer s;
    const Fixture& f = s.fx();
    std::string alice = s.login(Fixture::alicePhone);

    // Form fields for one of Alice's bookings. `mony` is the total in yuan as text, "198" for
    // 19800 fen. A 0 for `tech` or `option` leaves the choice to `bookingVars`; the order saved
    // further down then has the technician `near`. Mind the order: technician before option here,
    // the other way round in `bookingVars`.
    Vars booking(const char* time, const std::string& mony, std::int64_t tech = 0, std::int64_t option = 0) {
        return bookingVars(f, time, mony, option, tech);
    }
};

TEST_F(Booking, PriceAnswerFollowsTheServersRules) {
    // An empty `ccId` asks for a price without a coupon.
    auto vars = [&](const char* time, const std::string& ccId) {
        return Vars{{"time", time}, {"mony", "198"}, {"cId", str(f.alice)}, {"ccId", ccId}};
    };
    // 198 with a quarter added for the night is 247.5; the daytime quote below takes the coupon's
    // 20 off 198.
    auto night = s.get("orderform_calculatePrice", vars("2015-3-8 22:00:00", ""), alice);
    EXPECT_EQ(night.body["money"], 247.5);
    auto coupon = s.get("orderform_calculatePrice", vars("2015-3-8 16:00:00", str(f.aliceCopyViable)), alice);
    EXPECT_EQ(coupon.body["money"], 178);
    struct Refusal {
        std::string ccId, cause;
    } refusals[] = {
        {str(f.aliceCopyUsed), "优惠券已使用"},
        {str(f.aliceCopyExpired), "优惠券已过期"},
        {"999", "优惠券不存在"},
    };
    for (const auto& r : refusals) {
        auto a = s.get("orderform_calculatePrice", vars("2015-3-8 16:00:00", r.ccId), alice);
        EXPECT_EQ(a.body["message"], "0");
        EXPECT_EQ(a.body["cause"], r.cause);
    }
    // The same request without a cookie: even a price needs a session.
    EXPECT_EQ(s.get("orderform_calculatePrice", vars("2015-3-8 16:00:00", ""), "").body["cause"], "请先登录");
}

TEST_F(Booking, TheQuoteAndTheSaveHoldToTheLeadTimeAndTheHorizonAsTheAppCountsThem) {
    const char* tooSoon = "预约时间太近，请至少提前90分钟预约";
    const char* passed = "预约时间已过，请重新选择";
    const char* beyond = "预约时间超出可预约范围，请重新选择";
    // The clock is cut to its minute before the lead time is counted. At 09:00:40 a 10:30 start
    // counts as exactly 90 minutes ahead and is accepted, though by seconds it would be 89:20. At
    // 09:01 it is 89 and refused.
    struct Case {
        const char* what;
        const char* now;
        const char* start;
        const char* cause; // nullptr: priced and saved
    } cases[] = {
        {"a start that has passed", "2015-03-08 09:00", "2015-3-8 08:30:00", passed},
        {"an hour ahead", "2015-03-08 09:00", "2015-3-8 10:00:00", tooSoon},
        {"ninety minutes from the current minute", "2015-03-08 09:00:40", "2015-3-8 10:30:00", nullptr},
        {"eighty-nine minutes", "2015-03-08 09:01", "2015-3-8 10:30:00", tooSoon},
        {"a page left open an hour", "2015-03-08 10:56", "2015-3-8 11:30:00", tooSoon},
        {"past midnight, too soon", "2015-03-08 23:59:30", "2015-3-9 01:00:00", tooSoon},
        {"past midnight, far enough", "2015-03-08 23:59:30", "2015-3-9 01:30:00", nullptr},
        {"the fourth day's last start", "2015-03-08 09:00", "2015-3-12 02:00:00", nullptr},
        {"past the fourth day's night", "2015-03-08 09:00", "2015-3-12 10:00:00", beyond},
    };
    for (const auto& c : cases) {
        // Moves the server's clock for this case. One server serves all the cases, so the accepted
        // ones have starts of their own (10:30 on the 8th, 01:30 on the 9th, 02:00 on the 12th)
        // and do not take each other's slot.
        s.setNow(at(c.now));
        auto quote = s.get("orderform_calculatePrice",
                           {{"time", c.start}, {"mony", "198"}, {"cId", str(f.alice)}, {"ccId", ""}}, alice);
        // The save must send the total the server computes, so the quoted one is passed on. Adding
        // 0.5 before the cut to whole fen rounds to the nearest: 247.5 becomes 24750.
        std::string mony = quote.body["money"].is_number()
                               ? util::yuanText(util::Fen(quote.body["money"].get<double>() * 100 + 0.5))
                               : "198";
        // A refused quote has no money, and "198" is sent instead. For the 01:00 start that is not
        // the night price, yet the lead-time answer is expected, so the time is judged before the
        // total.
        auto saved = s.get("orderform_saveOrderform", booking(c.start, mony), alice);
        if (c.cause) {
            EXPECT_EQ(quote.body["cause"], c.cause) << c.what;
            EXPECT_EQ(saved.body["cause"], c.cause) << c.what;
        } else {
            EXPECT_EQ(quote.body["message"], "1") << c.what << " " << quote.raw;
            EXPECT_EQ(saved.body["message"], "1") << c.what << " " << saved.raw;
        }
    }
}

TEST_F(Booking, SavedOrderIsUnpaidNumberedAndUsesTheCoupon) {
    // 178 is 198 less the coupon's 20: the total sent is the one after the discount, and the
    // coupon has to be named along with it.
    auto vars = booking("2015-3-8 16:00:00", "178");
    vars.find("ccId")->second = str(f.aliceCopyViable);
    auto a = s.get("orderform_saveOrderform", vars, alice);
    ASSERT_EQ(a.body["message"], "1") << a.raw;
    auto order = a.body["orderform"];
    // The state a saved order has until it is paid.
    EXPECT_EQ(order["state"], "-3");
    // The number begins with a date. The order is made and booked for the same day here, so this
    // check does not tell which of the two it is.
    EXPECT_EQ(order["orderNum"].get<std::string>().substr(0, 8), "20150308");
    EXPECT_EQ(order["time"], "2015-03-08T16:00:00");
    EXPECT_EQ(order["mony"], 178);
    EXPECT_EQ(order["name"], "Alice");
    EXPECT_EQ(order["addr"], "上海市 杨浦区 国定路1号");
    EXPECT_EQ(order["technicians"][0]["id"], str(f.near));
    EXPECT_EQ(order["coupons"]["type"], "0");
    // The copy is used: it left the viable list and cannot price another order.
    auto viable = s.get("coupons_showViableCouponses", {{"cId", str(f.alice)}, {"page", "1"}, {"rows", "100"}}, alice);
    EXPECT_TRUE(viable.body["pagination"]["rows"].empty()) << viable.raw;
    // The slot is taken now.
    auto plan = s.get("technician_queryPlanByDate", {{"id", str(f.near)}, {"projectTime", "60"}, {"date", "2015-3-8"}});
    EXPECT_NE(plan.raw.find("2015-03-08T16:00:00"), std::string::npos);
}

// Each case is an otherwise good booking with one thing wrong, so that the cause points to a
// single rule. Many ask for the same 16:00 slot, which works because a refused save must not take
// it.
TEST_F(Booking, SaveRefusals) {
    auto bobHome = str(f.bobHome);
    struct Case {
        const char* what;
        Vars vars;
        const char* cause;
    };
    // Takes the form by value, so the booking passed in is not altered. The key has to be in the
    // form already, as the result of `find` is used unchecked.
    auto with = [&](Vars v, const char* key, const std::string& value) {
        v.find(key)->second = value;
        return v;
    };
    Case cases[] = {
        {"a total the server did not compute", booking("2015-3-8 16:00:00", "100"), "订单金额有误，请重新计算价格"},
        {"no total at all", booking("2015-3-8 16:00:00", ""), "订单金额有误，请重新计算价格"},
        {"night price without surcharge", booking("2015-3-8 23:00:00", "198"), "订单金额有误，请重新计算价格"},
        {"another customer's address", with(booking("2015-3-8 16:00:00", "198"), "addressId", bobHome), "地址不存在"},
        {"a used coupon", with(booking("2015-3-8 16:00:00", "198"), "ccId", str(f.aliceCopyUsed)), "优惠券已使用"},
        {"a project the technician does not offer", booking("2015-3-8 16:00:00", "198", f.facialOnly),
         "该美疗师此时段不可预约，请重新选择"},
        {"outside the working times", booking("2015-3-8 14:00:00", "198", f.dayShift),
         "该美疗师此时段不可预约，请重新选择"},
        {"overlapping a paid order", booking("2015-3-8 15:00:00", "198"), "该美疗师此时段不可预约，请重新选择"},
        {"a start that has passed", booking("2015-3-8 08:30:00", "198"), "预约时间已过，请重新选择"},
        {"off the half-hour grid", booking("2015-3-8 16:15:00", "198"), "预约时间无效"},
        {"an unknown duration option", with(booking("2015-3-8 16:00:00", "198"), "projectId", "9999"), "项目不存在"},
    };
    for (const auto& c : cases) {
        auto a = s.get("orderform_saveOrderform", c.vars, alice);
        EXPECT_EQ(a.body["message"], "0") << c.what;
        EXPECT_EQ(a.body["cause"], c.cause) << c.what;
    }
    // Alice's booking with Bob's cookie, asked for a slot and total that are otherwise good.
    auto other = s.get("orderform_saveOrderform", booking("2015-3-8 16:00:00", "198"), s.login(Fixture::bobPhone));
    EXPECT_EQ(other.body["cause"], "请先登录");
}

// The working times as a technician may have written them, each read the same way by the
// booking's checks on either back end.
TEST_F(Booking, WorkingTimesAsWritten) {
    // Entries are split at commas and trimmed of blanks. A list without any entry sets no limit,
    // while one whose entries cannot be read allows no start at all. Odd digits are read as
    // numbers, so "014:0" is 14:00. Starts at 23:00 and 00:30 carry the night total, 247.5.
    struct Case {
        const char* workTime;
        const char* time;
        const char* mony;
        bool books;
    } cases[] = {
        {"", "2015-3-9 10:00:00", "198", true}, // no list: every start
        {" , ,", "2015-3-9 11:00:00", "198", true},
        {"10:00,12:00", "2015-3-9 12:00:00", "198", true},
        {"10:00,12:00", "2015-3-9 13:00:00", "198", false},
        {" 9:30 , 014:0 ", "2015-3-9 14:00:00", "198", true},
        {"0015:00", "2015-3-9 15:00:00", "198", false}, // longer than an entry is
        {"16:00:00", "2015-3-9 16:00:00", "198", false},
        {"garbage", "2015-3-9 17:00:00", "198", false}, // a list that names no start
        {"17:30,23:00", "2015-3-9 23:00:00", "247.5", true},
        {"0:30", "2015-3-10 00:30:00", "247.5", true},
        {"00:3", "2015-3-10 01:30:00", "247.5", false},
    };
    // The column is written directly, so the text reaches the booking checks exactly as given.
    // Each case has a start of its own: a slot already taken gets the same answer as one outside
    // the working times, and a repeated start could not tell the two apart.
    for (const auto& c : cases) {
        s.store()
            .db.acquire()
            ->prepare("UPDATE technician SET work_time = ? WHERE id = ?")
            .with(c.workTime, f.near)
            .run();
        auto a = s.get("orderform_saveOrderform", booking(c.time, c.mony), alice);
        if (c.books) {
            EXPECT_EQ(a.body["message"], "1") << c.workTime << " @ " << c.time << ": " << a.raw;
        } else {
            EXPECT_EQ(a.body["cause"], "该美疗师此时段不可预约，请重新选择") << c.workTime << " @ " << c.time;
        }
    }
}

TEST_F(Booking, TheSessionComesBeforeEveryOtherRefusalAndSavesNothing) {
    // Number of orders in the store, or -1 should the query give no row. Compared before and after
    // to show that refused requests leave nothing behind.
    auto orders = [&] {
        auto c = s.store().db.acquire();
        auto st = c->prepare("SELECT count(*) FROM orderform");
        return st.step() ? st.integer(0) : -1;
    };
    // A session that was alice's, ended since: the cookie has a token's form but no session.
    auto ended = s.login(Fixture::alicePhone);
    // The cookie is a name, an equals sign and the token; the store knows the session by the
    // token. Alice's other login, in `alice`, is a separate session and still books at the end.
    s.store().sessions.remove(ended.substr(ended.find('=') + 1));
    const std::vector<std::pair<const char*, std::string>> sessions = {
        {"none", ""},
        {"ended", ended},
        {"another customer's", s.login(Fixture::bobPhone)},
        {"a technician's", s.login(Fixture::nearPhone)},
    };
    auto with = [&](Vars v, const char* key, const std::string& value) {
        v.find(key)->second = value;
        return v;
    };
    // The first booking would succeed with the right session. The others each have a cause of
    // their own, which must not show through: whoever is not logged in as the customer learns
    // nothing about options, addresses or times.
    const std::vector<std::pair<const char*, Vars>> bookings = {
        {"a good booking", booking("2015-3-8 16:00:00", "198")},
        {"an unknown option", with(booking("2015-3-8 16:00:00", "198"), "projectId", "9999")},
        {"another's address", with(booking("2015-3-8 16:00:00", "198"), "addressId", str(f.bobHome))},
        {"no total", booking("2015-3-8 16:00:00", "")},
        {"a passed start", booking("2015-3-8 08:30:00", "198")},
    };
    auto before = orders();
    for (const auto& [who, cookie] : sessions)
        for (const auto& [what, vars] : bookings)
            EXPECT_EQ(s.get("orderform_saveOrderform", vars, cookie).body["cause"], "请先登录") << who << ", " << what;
    EXPECT_EQ(orders(), before);
    // The customer's own session books.
    EXPECT_EQ(s.get("orderform_saveOrderform", booking("2015-3-8 16:00:00", "198"), alice).body["message"], "1");
    // Exactly one more, so the count does move when a booking is saved and the equality above
    // means something.
    EXPECT_EQ(orders(), before + 1);
}

TEST_F(Booking, OnCallOrderHasNoTechnicianAndItsOwnPrice) {
    // No technician and no time are sent. The total is the plain price of the 90-minute option,
    // 28850 fen in the pricing cases' terms.
    Vars vars{
        {"projectId", str(f.massage90)}, {"addressId", str(f.aliceHome)}, {"cId", str(f.alice)}, {"mony", "288.5"}};
    auto a = s.get("orderform_saveOnCallOrderform", vars, alice);
    ASSERT_EQ(a.body["message"], "1") << a.raw;
    EXPECT_EQ(a.body["orderform"]["state"], "-3");
    EXPECT_TRUE(a.body["orderform"]["technicians"].empty());
    // A wrong total is refused here as well, in shorter words than for a timed booking.
    vars.find("mony")->second = "1";
    EXPECT_EQ(s.get("orderform_saveOnCallOrderform", vars, alice).body["cause"], "订单金额有误");
}

TEST_F(Booking, FiftyParallelBookingsOfOneSlotMakeOneOrder) {
    constexpr int n = 50;
    // Kept outside the loop: the destructor of a future from `std::async` waits for its task, so
    // dropping each one at once would make the requests run one after another.
    std::vector<std::future<Answer>> answers;
    for (int i = 0; i < n; ++i)
        answers.push_back(std::async(std::launch::async, [&] {
            // `launch::async` gives each request a thread of its own instead of putting it off
            // until its result is asked for. All fifty use one customer, one session and one slot,
            // so the store alone decides which comes first.
            return s.get("orderform_saveOrderform", booking("2015-3-8 20:00:00", "198"), alice);
        }));
    // Sorts the answers into saved, refused because the slot was taken, and anything else. The
    // last kind, an error under load for example, is printed in full as a failure.
    auto t = tally(answers, kSlotTaken);
    EXPECT_EQ(t.saved, 1);
    EXPECT_EQ(t.refused, n - 1);
    for (const auto& raw : t.other) ADD_FAILURE() << raw;
    // Counts the unpaid orders as well as the answers: a second order saved behind a refusal would
    // show up here.
    auto list = s.get("orderform_pageQueryByCustomerAndState",
                      {{"cId", str(f.alice)}, {"state", "-3"}, {"page", "1"}, {"rows", "100"}}, alice);
    EXPECT_EQ(list.body["pagination"]["rows"].size(), 1u) << list.raw;
}

} // namespace
} // namespace orvessa::testing
