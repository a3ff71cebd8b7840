// The search and schedule rules on the fixture (clock at 2015-03-08 09:00).

#include "TestServer.h"

#include "store/Schedule.h"

#include <algorithm>

namespace orvessa::testing {
namespace {

class Schedule : public ServerSuite {
protected:
    std::vector<std::string> free(const char* datetime, int minutes, std::int64_t project, const char* city = "sh") {
        auto a = server().get("technician_findTechnicianByProjectkkAndDatetime", {{"pkId", std::to_string(project)},
                                                                                  {"page", "1"},
                                                                                  {"rows", "50"},
                                                                                  {"duration", std::to_string(minutes)},
                                                                                  {"cityId", city},
                                                                                  {"datetime", datetime},
                                                                                  {"longitude", "121.5"},
                                                                                  {"latitude", "31.3"}});
        EXPECT_EQ(a.body["message"], "1") << a.raw;
        std::vector<std::string> ids;
        for (auto& t : a.body["technicians"]) ids.push_back(t["id"]);
        return ids;
    }
    std::vector<std::string> taken(std::int64_t technician, int minutes, const char* date) {
        auto a = server().get(
            "technician_queryPlanByDate",
            {{"id", std::to_string(technician)}, {"projectTime", std::to_string(minutes)}, {"date", date}});
        EXPECT_EQ(a.body["message"], "1") << a.raw;
        return a.body["planTimes"].get<std::vector<std::string>>();
    }
    static bool has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
};

TEST_F(Schedule, SearchFindsWhoOffersTheProjectWorksThenAndIsFree) {
    std::string near = std::to_string(fx().near), day = std::to_string(fx().dayShift);
    using V = std::vector<std::string>;
    struct Case {
        const char* start;
        int minutes;
        V expected;
    } cases[] = {
        {"2015-03-08 11:00", 60, {near, day}}, // both free, nearest first
        {"2015-3-8 12:30", 60, {near}},        // the day shift does not start at 12:30
        {"2015-03-08 13:00", 60, {near}},      // ends as the 14:00 order begins
        {"2015-03-08 13:00", 90, {}},          // runs into the 14:00 order
        {"2015-03-08 15:00", 60, {}},          // inside the 14:00-15:30 order
        {"2015-03-08 15:30", 60, {near}},      // right after it
        {"2015-03-08 18:00", 60, {near, day}}, // a cancelled order holds nothing
        {"2015-03-09 11:00", 60, {near}},      // the day shift has an unpaid order then
        {"2015-03-09 01:30", 60, {near}},      // after midnight only the full grid works
        {"2015-03-08 08:30", 60, {}},          // already past
    };
    for (auto& c : cases) EXPECT_EQ(free(c.start, c.minutes, fx().massage), c.expected) << c.start << " " << c.minutes;
    EXPECT_EQ(free("2015-03-08 11:00", 60, fx().facial), V{std::to_string(fx().facialOnly)});
    EXPECT_EQ(free("2015-03-08 11:00", 60, fx().massage, "bj"), V{std::to_string(fx().beijing)});
}

TEST_F(Schedule, SearchAnswersDistancesInMetres) {
    auto a = server().get("technician_findTechnicianByProjectkkAndDatetime", {{"pkId", std::to_string(fx().massage)},
                                                                              {"duration", "60"},
                                                                              {"cityId", "sh"},
                                                                              {"datetime", "2015-03-08 11:00"},
                                                                              {"longitude", "121.5"},
                                                                              {"latitude", "31.3"}});
    auto& list = a.body["technicians"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(list[0]["distance"].get<double>(), 1171, 15);
    EXPECT_NEAR(list[1]["distance"].get<double>(), 10600, 200);
    for (const char* field : {"id", "name", "photo", "starLevel", "orderCount", "distance"})
        EXPECT_TRUE(list[0].contains(field)) << field;
}

TEST_F(Schedule, TakenStartsOfADay) {
    // Today: everything before 09:00 has passed (the grid starts at 10:00, so nothing), the
    // 14:00-15:30 order blocks the starts whose hour would overlap it; the cancelled 18:00 does not.
    auto today60 = taken(fx().near, 60, "2015-03-8");
    EXPECT_EQ(today60, (std::vector<std::string>{"2015-03-08T13:30:00", "2015-03-08T14:00:00", "2015-03-08T14:30:00",
                                                 "2015-03-08T15:00:00"}));
    auto today120 = taken(fx().near, 120, "2015-03-08");
    EXPECT_TRUE(has(today120, "2015-03-08T12:30:00"));
    EXPECT_FALSE(has(today120, "2015-03-08T12:00:00"));

    // The day shift works six starts; the others are taken, and the night starts carry the next date.
    auto shift = taken(fx().dayShift, 60, "2015-03-09");
    // Of the six, the unpaid 11:00-12:00 order holds 10:30, 11:00 and 11:30 for an hour's booking.
    EXPECT_EQ(shift.size(), 30u);
    for (const char* held : {"2015-03-09T10:30:00", "2015-03-09T11:00:00", "2015-03-09T11:30:00"})
        EXPECT_TRUE(has(shift, held)) << held;
    EXPECT_FALSE(has(shift, "2015-03-09T12:00:00"));
    EXPECT_FALSE(has(shift, "2015-03-09T10:00:00"));
    EXPECT_TRUE(has(shift, "2015-03-10T00:00:00"));
    EXPECT_TRUE(has(shift, "2015-03-10T02:00:00"));

    // Yesterday is past as a whole.
    EXPECT_EQ(taken(fx().near, 60, "2015-03-07").size(), 33u);
}

TEST(ScheduleGrid, HalfHoursFromTenToTwoOfTheNextDay) {
    auto grid = store::dayGrid(*util::parseDate("2015-02-28"));
    ASSERT_EQ(grid.size(), 33u);
    EXPECT_EQ(util::formatDateTime(grid.front()), "2015-02-28T10:00:00");
    EXPECT_EQ(util::formatDateTime(grid[27]), "2015-02-28T23:30:00");
    EXPECT_EQ(util::formatDateTime(grid[28]), "2015-03-01T00:00:00");
    EXPECT_EQ(util::formatDateTime(grid.back()), "2015-03-01T02:00:00");
}

TEST(ScheduleGrid, WorkTimes) {
    auto t = [](const char* s) { return util::parseDateTime(s)->seconds(); };
    struct Case {
        const char* workTime;
        const char* start;
        bool works;
    } cases[] = {
        {"", "2015-03-08 01:00", true},
        {"10:00,10:30", "2015-03-08 10:30", true},
        {"10:00,10:30", "2015-03-08 11:00", false},
        {"9:30, 10:0", "2015-03-08 10:00", true},
        {"10:00,00:30", "2015-03-09 00:30", true},
        {"garbage,123456:00", "2015-03-08 10:00", false},
    };
    for (auto& c : cases) EXPECT_EQ(store::worksAt(c.workTime, t(c.start)), c.works) << c.workTime << " @ " << c.start;
}

} // namespace
} // namespace orvessa::testing
