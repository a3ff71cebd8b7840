// The local time a person sets for a run, and the clock that runs on from it.

#include "app/data/LocalTime.h"

#include <gtest/gtest.h>

namespace {

using app::LocalTime;

std::string text(const LocalTime& t) {
    return t.date.padded() + " " + std::to_string(t.hour) + ":" + std::to_string(t.minute);
}

TEST(LocalTimeSetting, ReadsADateAndAMinuteAndNothingElse) {
    struct Case {
        const char* given;
        const char* reads; // nullptr: refused
    } cases[] = {
        {"2027-01-01T23:20", "2027-01-01 23:20"},
        {"2027-01-01 23:20", "2027-01-01 23:20"},
        {"2027-1-2T00:05", "2027-01-02 0:5"},
        {"2028-02-29T10:00", "2028-02-29 10:0"},
        {"2027-02-29T10:00", nullptr},
        {"2027-01-01T24:00", nullptr},
        {"2027-01-01T23:60", nullptr},
        {"2027-01-01T9:30", nullptr},
        {"2027-01-01T23:20:00", nullptr},
        {"2027-01-01T23:20 ", nullptr},
        {"2027-01-01T23:2x", nullptr},
        {"2027-01-01", nullptr},
        {"23:20", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto t = LocalTime::parseSetting(c.given);
        if (!c.reads) {
            EXPECT_FALSE(t) << c.given << " read as " << text(*t);
            continue;
        }
        ASSERT_TRUE(t) << c.given;
        EXPECT_EQ(text(*t), c.reads) << c.given;
    }
}

// The clock reads its start at once, turns a minute only when a whole one has passed, and runs
// on across midnight, the month and the year.
TEST(LocalTimeSetting, TheClockRunsOnFromTheStart) {
    std::int64_t ms = 123456;
    auto clock = app::clockFrom(*LocalTime::parseSetting("2027-12-31T23:20"), [&ms] { return ms; });
    struct Case {
        std::int64_t advanceMs;
        const char* reads;
    } cases[] = {
        {0, "2027-12-31 23:20"},          {59999, "2027-12-31 23:20"}, {1, "2027-12-31 23:21"},
        {38 * 60000, "2027-12-31 23:59"}, {60000, "2028-01-01 0:0"},   {25 * 3600000LL, "2028-01-02 1:0"},
    };
    for (const auto& c : cases) {
        ms += c.advanceMs;
        EXPECT_EQ(text(clock()), c.reads) << "after " << c.advanceMs << " ms more";
    }
}

TEST(LocalTimeSetting, MinutesComeBackAsTheSameTime) {
    for (const char* given : {"1970-01-01T00:00", "1969-12-31T23:59", "2027-03-01T00:00", "2100-02-28T23:59"}) {
        auto t = *LocalTime::parseSetting(given);
        EXPECT_EQ(text(LocalTime::fromMinutes(t.minutes())), text(t)) << given;
    }
}

} // namespace
