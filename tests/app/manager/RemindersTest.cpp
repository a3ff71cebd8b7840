// Reminders of paid orders: when each shows for the customer and the technician, how they
// follow a cancelled or moved order, a logout, and an app that was closed across the time.
#include <gtest/gtest.h>

#include "../client/main/BookingFixture.h"
#include "RecordingNotifier.h"
#include "app/login/Logout.h"
#include "app/manager/Reminders.h"
#include "app/orvessa.h"

using namespace app;

namespace {

constexpr CivilDay MONDAY{2026, 3, 9};

class RemindersTest : public apptest::BookingFixture {
protected:
    RemindersTest() { newApp(); }

    /// A fresh app, as a new run finds things: the storage folder stays, and so does the
    /// server's list.
    void newApp() {
        const LocalTime now = now_;
        if (root) {
            stage->removeChildren();
            root.reset();
            orvessa::resetAll();
            useStage(640, 1136);
        }
        services().notifier = &notifier;
        setNow(now.hour, now.minute, now.date);
        http->on(api::customer_logout).json({{"message", "1"}});
        answerPaid();
        start();
    }
    void logIn(const char* type = "customer") {
        Globe::USER_OBJ = {{"id", type == std::string("customer") ? "c1" : "t1"}, {"phoneNum", "13800001111"}};
        Globe::USER_TYPE = type;
        orvessa::pushBackEvent(Globe::SESSION_START);
        settle();
    }
    /// The paid orders the server lists: (id, start, placed).
    void paid(std::vector<std::tuple<const char*, const char*, const char*>> orders) {
        Json rows = Json::array();
        for (auto [id, start, placed] : orders)
            rows.push_back({{"id", id},
                            {"state", "-1"},
                            {"time", start},
                            {"createTime", placed},
                            {"name", "王芳"},
                            {"addr", "上海市 浦东区 世纪大道1号"},
                            {"projects", Json::array({{{"name", "中式推拿"}, {"time", "60"}}})},
                            {"technicians", Json::array({{{"id", "t1"}, {"name", "李静"}}})}});
        paid_ = {{"message", "1"}, {"pagination", {{"rows", rows}, {"total", rows.size()}}}};
        answerPaid();
    }
    void answerPaid() {
        http->on(api::orderform_pageQueryByCustomerAndState).json(paid_);
        http->on(api::orderform_pageQueryByTechnicianAndState).json(paid_);
    }
    std::shared_ptr<Reminders> reminders() {
        return std::dynamic_pointer_cast<Reminders>(root->getChildByName("myReminders"));
    }
    /// The clock reaches `hour:minute` of `day` and the reminders look.
    void at(CivilDay day, int hour, int minute) {
        setNow(hour, minute, day);
        reminders()->check();
    }

    support::RecordingNotifier notifier;
    Json paid_ = {{"message", "1"}, {"pagination", {{"rows", Json::array()}}}};
};

const std::string CUSTOMER_DAY_BEFORE = "预约提醒|您预约的中式推拿将于2026-03-09 16:00开始（明天），美疗师李静。";
const std::string CUSTOMER_TWO_HOURS = "预约提醒|您的中式推拿将于2026-03-09 16:00开始（2小时后），美疗师李静。";

TEST_F(RemindersTest, EachBookingHasTheRemindersItsLeadAllows) {
    struct Step {
        CivilDay day;
        int hour, minute;
        std::vector<std::string> shown; // new notices at that time
    };
    struct Case {
        const char* what;
        const char* start;
        std::vector<Step> steps;
    } cases[] = {
        {"booked 30 hours ahead: the day before and two hours before",
         "2026-03-09T16:00:00",
         {{TODAY, 15, 59, {}},
          {TODAY, 16, 0, {CUSTOMER_DAY_BEFORE}},
          {TODAY, 23, 0, {}},
          {MONDAY, 14, 0, {CUSTOMER_TWO_HOURS}},
          {MONDAY, 15, 0, {}},
          {MONDAY, 16, 30, {}}}},
        {"booked 3 hours ahead: two hours before only",
         "2026-03-08T13:00:00",
         {{TODAY, 10, 30, {}},
          {TODAY, 11, 0, {"预约提醒|您的中式推拿将于2026-03-08 13:00开始（2小时后），美疗师李静。"}}}},
        {"booked an hour ahead: none", "2026-03-08T11:00:00", {{TODAY, 10, 30, {}}, {TODAY, 11, 30, {}}}},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh storage folder's worth of memory: each case its own order id.
        const std::string id = "o" + std::to_string(++run);
        setNow(10, 0);
        paid({{id.c_str(), c.start, "2026-03-08T10:00:00"}});
        logIn();
        notifier.shown.clear();
        reminders()->check();
        EXPECT_TRUE(notifier.shown.empty());
        for (const auto& s : c.steps) {
            notifier.shown.clear();
            at(s.day, s.hour, s.minute);
            EXPECT_EQ(notifier.shown, s.shown) << s.hour << ":" << s.minute;
        }
        logOut(*reminders());
    }
}

TEST_F(RemindersTest, TheWaitEndsAtTheNextReminderOnTheClock) {
    paid({{"o1", "2026-03-08T12:30:00", "2026-03-08T09:00:00"}});
    logIn();
    ASSERT_TRUE(reminders()->next());
    // 10:30, two hours before: the timer, not a look, shows it.
    setNow(10, 29);
    reminders()->check();
    EXPECT_TRUE(notifier.shown.empty());
    setNow(10, 30);
    advance(60'000 + 100);
    EXPECT_EQ(notifier.shown.size(), 1u);
    EXPECT_FALSE(reminders()->next());
}

TEST_F(RemindersTest, RemindersFollowCancellingMovingAndLoggingOut) {
    paid({{"o1", "2026-03-09T16:00:00", "2026-03-08T10:00:00"}});
    logIn();
    // Cancelled: the list no longer holds it once an order changed.
    paid({});
    orvessa::pushBackEvent(Globe::ORDER_REFRESH);
    settle();
    at(TODAY, 16, 0);
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_FALSE(reminders()->next());

    // Moved from 16:00 to 20:00: the day-before reminder follows the new start.
    paid({{"o2", "2026-03-09T16:00:00", "2026-03-08T10:00:00"}});
    setNow(10, 0);
    orvessa::pushBackEvent(Globe::ORDER_REFRESH);
    settle();
    paid({{"o2", "2026-03-09T20:00:00", "2026-03-08T10:00:00"}});
    orvessa::pushBackEvent(Globe::ORDER_REFRESH);
    settle();
    at(TODAY, 16, 0);
    EXPECT_TRUE(notifier.shown.empty());
    at(TODAY, 20, 0);
    EXPECT_EQ(notifier.shown,
              (std::vector<std::string>{"预约提醒|您预约的中式推拿将于2026-03-09 20:00开始（明天），美疗师李静。"}));

    // Logged out: nothing more, though the time comes.
    notifier.shown.clear();
    logOut(*reminders());
    at(MONDAY, 18, 0);
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(RemindersTest, ATimePassedWhileTheAppWasClosedShowsOnceAtTheNextStart) {
    paid({{"o1", "2026-03-09T16:00:00", "2026-03-08T10:00:00"}});
    logIn();
    EXPECT_TRUE(notifier.shown.empty());
    // Closed until 15:00 the next day: both times passed; the later one shows, once.
    now_ = {MONDAY, 15, 0};
    newApp();
    logIn();
    EXPECT_EQ(notifier.shown, (std::vector<std::string>{CUSTOMER_TWO_HOURS}));
    notifier.shown.clear();
    newApp();
    logIn();
    EXPECT_TRUE(notifier.shown.empty()) << "remembered in the storage folder";
    auto kept = storage->readFile(Reminders::FILE);
    ASSERT_TRUE(kept);
    EXPECT_NE(std::string(kept->begin(), kept->end()).find("o1@"), std::string::npos);
}

TEST_F(RemindersTest, ATechnicianHearsTwoHoursBeforeOfHisOwnOrders) {
    paid({{"o1", "2026-03-09T16:00:00", "2026-03-08T10:00:00"}});
    logIn("technician");
    EXPECT_EQ(*http->last(api::orderform_pageQueryByTechnicianAndState)->var("tId"), "t1");
    EXPECT_EQ(*http->last(api::orderform_pageQueryByTechnicianAndState)->var("state"), "-1");
    at(TODAY, 16, 0);
    EXPECT_TRUE(notifier.shown.empty());
    at(MONDAY, 14, 0);
    EXPECT_EQ(
        notifier.shown,
        (std::vector<std::string>{
            "服务提醒|您的中式推拿将于2026-03-09 16:00开始（2小时后），顾客王芳，地址：上海市 浦东区 世纪大道1号。"}));
}

} // namespace
