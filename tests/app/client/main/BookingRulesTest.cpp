// The booking pages' shared rules on their own: dates, lead times, distances and orders.
#include <gtest/gtest.h>

#include "app/client/main/BookingTime.h"
#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/client/main/service/OrderServiceView.h"
#include "app/client/main/service/ServiceText.h"

using namespace app;
using Json = nlohmann::json;

namespace {

// The default day equals `today` in the lead time test, so the cases there only give a clock time.
LocalTime at(int hour, int minute, CivilDay day = {2026, 3, 8}) { return {day, hour, minute}; }

TEST(CivilDays, ReadAndCountAcrossMonthAndYearEnds) {
    EXPECT_EQ(CivilDay::parse("2015-03-07"), (CivilDay{2015, 3, 7}));
    EXPECT_EQ(CivilDay::parse("2015-3-7"), (CivilDay{2015, 3, 7}));
    // The right form is not enough: 30 February and month 13 are refused, as are a missing day and
    // a time after the date.
    for (const char* bad : {"", "2015-02-30", "2015-13-01", "2015-03", "2015-03-07T10:00", "x"})
        EXPECT_FALSE(CivilDay::parse(bad)) << bad;
    EXPECT_EQ((CivilDay{2015, 12, 31}.plus(1)), (CivilDay{2016, 1, 1}));
    // 2016 is a leap year, so the day after 28 February is the 29th and not 1 March.
    EXPECT_EQ((CivilDay{2016, 2, 28}.plus(1)), (CivilDay{2016, 2, 29}));
    EXPECT_EQ((CivilDay{2015, 3, 8}.weekday()), 0) << "a Sunday";
    EXPECT_EQ(booking::weekdayName(CivilDay{2015, 3, 14}.weekday()), std::string("周六"));
    EXPECT_EQ((CivilDay{2015, 3, 8}.padded()), "2015-03-08");
    EXPECT_EQ(booking::shortDate({2015, 3, 8}), "2015-3-8");
}

// Row n starts 30 * n minutes after 10:00, so row 28 is 14 hours later, at midnight, and row 32 is
// 02:00. startRow goes the other way and gives -1 for a time off the half-hour grid, such as
// 14:15.
TEST(StartTimes, RowsAndTheNightAfter) {
    EXPECT_EQ(booking::startText(0), "10:00");
    EXPECT_EQ(booking::startText(1), "10:30");
    EXPECT_EQ(booking::startText(28), "00:00");
    EXPECT_EQ(booking::startText(32), "02:00");
    EXPECT_EQ(booking::startRow("00:30"), 29);
    EXPECT_EQ(booking::startRow("14:15"), -1);
    // The last day of a month shows that the step to the night after also carries into the next
    // month.
    const CivilDay lastOfMonth{2015, 3, 31};
    EXPECT_EQ(booking::startDay(lastOfMonth, 27), lastOfMonth) << "23:30 is that day";
    EXPECT_EQ(booking::startDay(lastOfMonth, 28), (CivilDay{2015, 4, 1})) << "00:00 is the night after";
}

TEST(StartTimes, LeadTimeIsNinetyMinutesOfRealTime) {
    const CivilDay today{2026, 3, 8};
    struct Case {
        LocalTime now;
        CivilDay day;
        std::string start;
        bool tooSoon;
    };
    // Each start is judged by its real date. At 23:10 the 00:30 row is 80 minutes ahead and too
    // soon, while 01:00 is 110 minutes ahead. At 0:30 today's 01:00 row means the following night,
    // 24 and a half hours away.
    const Case cases[] = {
        {at(10, 45), today, "12:00", true},
        {at(10, 45), today, "12:30", false},
        {at(11, 0), today, "12:30", false}, // exactly 90 minutes is enough
        {at(11, 1), today, "12:30", true},
        {at(10, 30), today, "12:00", false},
        {at(23, 10), today, "00:30", true}, // 80 minutes away, the night after
        {at(23, 10), today, "01:00", false},
        {at(22, 40), today, "00:00", true},
        {at(22, 40), today, "00:30", false},
        {at(9, 0), today, "10:30", false},
        {at(9, 0), today, "10:00", true},
        {at(0, 30), today, "01:00", false}, // tonight, not this morning
        {at(23, 50), today.plus(1), "10:00", false},
        {at(12, 0), today, "11:00", true}, // already past
    };
    for (const auto& c : cases)
        EXPECT_EQ(booking::tooSoon(c.day, booking::startRow(c.start), c.now), c.tooSoon)
            << c.start << " at " << c.now.hour << ":" << c.now.minute;

    // The number of rows that are too soon is also the index of the first one that can be booked.
    // At 10:45 the limit is 12:15, which rules out the five rows from 10:00 to 12:00, and row 5 is
    // 12:30.
    EXPECT_EQ(booking::startText(booking::tooSoonRows(today, at(10, 45))), "12:30");
    EXPECT_EQ(booking::startText(booking::tooSoonRows(today, at(23, 10))), "01:00");
    // Tomorrow's 10:00 is almost eleven hours away at 23:10, so no row is lost; the same holds for
    // today at 6:00.
    EXPECT_EQ(booking::tooSoonRows(today.plus(1), at(23, 10)), 0);
    EXPECT_EQ(booking::tooSoonRows(today, at(6, 0)), 0);
}

TEST(TechnicianTexts, DistancesCutToTenthsOfKilometres) {
    // Digits are cut, not rounded: 1299 gives 1.2 km and 999.9 gives 999 m. A zero tenth is
    // dropped, 100000 and above share one text, and a negative distance reads as 0 m.
    const std::pair<double, const char*> cases[] = {
        {0, "0 m"},         {999.9, "999 m"},    {1000, "1 km"},   {1234, "1.2 km"}, {1299, "1.2 km"},
        {99999, "99.9 km"}, {100000, "100+ km"}, {25000, "25 km"}, {-3, "0 m"},
    };
    for (auto [metres, text] : cases) EXPECT_EQ(service::distanceText(metres), text) << metres;
    // value_or accepts either an empty distance or a zero for null, missing and unreadable values,
    // since both sort and show as 0.
    for (const Json& r : {Json{{"distance", nullptr}}, Json::object(), Json{{"distance", "abc"}}})
        EXPECT_EQ(rec::Technician::parse(r).distance.value_or(0), 0) << r.dump();
    EXPECT_EQ(rec::Technician::parse({{"distance", "1234.5"}}).distance, 1234.5);
}

// Goes through the real parser before sorting, so nulls and numbers sent as text are covered
// together with the order.
std::vector<std::string> namesAfterSort(const Json& records, int tab) {
    auto list = rec::parseList<rec::Technician>(records);
    OrderServiceView::sortRecords(list, tab);
    std::vector<std::string> names;
    for (const auto& r : list) names.push_back(r.name);
    return names;
}

TEST(TechnicianOrder, BothTabsWithMissingKeysAsZero) {
    const Json records = Json::array({
        {{"name", "A"}, {"starLevel", 5}, {"orderCount", 10}, {"distance", 900}},
        {{"name", "B"}, {"starLevel", 5}, {"orderCount", 30}, {"distance", 900}},
        {{"name", "C"}, {"starLevel", nullptr}, {"orderCount", nullptr}, {"distance", 100}},
        {{"name", "D"}, {"starLevel", 3}, {"distance", 900}},
        {{"name", "E"}, {"starLevel", "4"}, {"orderCount", "7"}},                 // no distance: 0
        {{"name", "F"}, {"starLevel", 5}, {"orderCount", 10}, {"distance", 900}}, // equal to A
    });
    // More stars come first, then more orders. A and F are equal in all keys and keep the order
    // they were given in, so the sort has to be stable.
    EXPECT_EQ(namesAfterSort(records, 1), (std::vector<std::string>{"B", "A", "F", "E", "D", "C"}));
    // Nearest first, with E's missing distance as 0. Four records tie at 900: D with 3 stars
    // precedes the five-star ones, and among those B's 30 orders precede A's 10.
    EXPECT_EQ(namesAfterSort(records, 2), (std::vector<std::string>{"E", "C", "D", "B", "A", "F"}));
}

TEST(TechnicianOrder, ProjectsByKindThenOwnOrderAsNumbers) {
    // The sequences mix numbers and text on purpose. Compared as text, "10" would come before "9";
    // here kind 9 precedes kind 10, and within kind 9 s9 precedes s10. A missing kind or sequence
    // counts as 0, which puts "nothing" (0, 0) before "no kind" (0, 3).
    const Json rows = Json::array({
        {{"id", "1"}, {"name", "k10-s2"}, {"sequence", 2}, {"kind", {{"sequence", 10}}}},
        {{"id", "2"}, {"name", "k9-s10"}, {"sequence", "10"}, {"kind", {{"sequence", "9"}}}},
        {{"id", "3"}, {"name", "k9-s9"}, {"sequence", 9}, {"kind", {{"sequence", 9}}}},
        {{"id", "4"}, {"name", "k10-s1"}, {"sequence", 1}, {"kind", {{"sequence", 10}}}},
        {{"id", "5"}, {"name", "no kind"}, {"sequence", 3}, {"kind", nullptr}},
        {{"id", "6"}, {"name", "nothing"}},
    });
    std::vector<std::string> names;
    for (const auto& r : OrderProjectSecondView::technicianOrder(rows)) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"nothing", "no kind", "k9-s9", "k9-s10", "k10-s1", "k10-s2"}));
}

} // namespace
