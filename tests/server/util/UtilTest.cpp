// Tables for the small shared helpers: dates, money, masks, media paths, request variables.

#include "BookingServer.h"
#include "http/Vars.h"
#include "store/CommentStore.h"
#include "util/DateTime.h"
#include "util/Money.h"
#include "util/Network.h"
#include "util/Secrets.h"

#include <gtest/gtest.h>

#include <map>

namespace orvessa {
namespace {

// IPv4 keeps its first three bytes and IPv6 its first four groups. An IPv4 address mapped into
// IPv6 counts as IPv4; otherwise all such clients would share ::/64.
TEST(Network, AnAddressesNetworkIsItsSlash24OrSlash64) {
    struct Case {
        const char* address;
        const char* network;
    } cases[] = {
        {"127.0.3.1", "127.0.3.0/24"},
        {"127.0.3.254", "127.0.3.0/24"},
        {"203.0.113.9", "203.0.113.0/24"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8::7", "2001:db8::/64"},
        {"::ffff:198.51.100.7", "198.51.100.0/24"},
        {"::1", "::/64"},
        // Not an address: only itself.
        {"", ""},
        {"garbage", "garbage"},
    };
    for (const auto& c : cases) EXPECT_EQ(util::networkOf(c.address), c.network) << c.address;
}

// Month, day and hour may have one digit, T or a blank may separate the parts, and seconds may be
// left out. Hours without minutes, trailing blanks, extra digits and dates not in the calendar are
// refused.
TEST(DateTime, ReadsTheAppsFormsLeniently) {
    struct Case {
        const char* text;
        const char* expected; // formatted, or nullptr when refused
    } cases[] = {
        {"2015-3-8", "2015-03-08T00:00:00"},
        {"2015-03-7", "2015-03-07T00:00:00"},
        {"2015-3-8 10:30", "2015-03-08T10:30:00"},
        {"2015-3-8 10:30:00", "2015-03-08T10:30:00"},
        {"2015-03-08T9:05:07", "2015-03-08T09:05:07"},
        {"2016-2-29", "2016-02-29T00:00:00"},
        {"2015-2-29", nullptr},
        {"2015-13-1", nullptr},
        {"2015-3-8 24:00", nullptr},
        {"2015-3-8 10:60", nullptr},
        {"2015-3-8 10", nullptr},
        {"2015-3-8 10:30 ", nullptr},
        {"2015/3/8", nullptr},
        {"20150-3-8", nullptr},
        {"", nullptr},
        {"2015-3-008", nullptr},
    };
    for (auto& c : cases) {
        auto t = util::parseDateTime(c.text);
        if (c.expected) {
            // ASSERT rather than EXPECT: it leaves the test before an empty result is dereferenced
            // below.
            ASSERT_TRUE(t) << c.text;
            EXPECT_EQ(util::formatDateTime(t->seconds()), c.expected) << c.text;
        } else {
            EXPECT_FALSE(t) << c.text;
        }
    }
    // The stricter forms: one insists on a time of day, the other allows none.
    EXPECT_FALSE(util::parseDateAndTime("2015-3-8"));
    EXPECT_FALSE(util::parseDate("2015-3-8 10:00"));
}

// Covers the epoch itself, the last day of a leap year and 2100, which is divisible by 4 but has
// no February 29.
TEST(DateTime, CivilSecondsRoundTripAcrossMonthsAndYears) {
    for (const char* s : {"1970-01-01 00:00", "2015-02-28 23:59:59", "2016-12-31 12:00", "2100-03-01 00:00"}) {
        auto t = util::parseDateTime(s)->seconds();
        EXPECT_EQ(util::parseDateTime(util::formatDateTime(t))->seconds(), t) << s;
    }
    // 2015 is no leap year, so one day after February 28 is March 1.
    auto feb28 = util::parseDate("2015-02-28")->seconds();
    EXPECT_EQ(util::formatDate(feb28 + util::kDay), "2015-03-01");
}

// A set clock reads its start at once and runs on with its ticks, across the day and the year;
// the copies the store's parts hold keep one time.
TEST(DateTime, ASetClockRunsOnFromItsStart) {
    // Starts away from zero, so a clock that added the raw tick count instead of the ticks passed
    // since its start would be 5000 seconds off.
    std::int64_t ticks = 5000;
    // The lambda refers to the local ticks, which must outlive both clock and copy.
    auto clock = util::clockFrom(util::parseDateTime("2027-12-31 23:20")->seconds(), [&ticks] { return ticks; });
    auto copy = clock;
    struct Case {
        std::int64_t advance;
        const char* reads;
    } cases[] = {
        {0, "2027-12-31T23:20:00"},          {59, "2027-12-31T23:20:59"},
        {1, "2027-12-31T23:21:00"},          {39 * util::kMinute, "2028-01-01T00:00:00"},
        {util::kDay, "2028-01-02T00:00:00"},
    };
    // The advances add up: 0 + 59 + 1 + 39 * 60 = 2400 seconds, and 40 minutes after 23:20 is
    // midnight of the new year.
    for (const auto& c : cases) {
        ticks += c.advance;
        EXPECT_EQ(util::formatDateTime(clock()), c.reads) << "after " << c.advance << " s more";
        EXPECT_EQ(copy(), clock());
    }
}

// Where the secret key and the demo accounts go when no database file names a place: never the
// current folder, whatever the environment holds.
TEST(StateFolder, FollowsTheServiceThenTheUsersStateHome) {
    // In order: the first entry of a colon-separated STATE_DIRECTORY, an absolute XDG_STATE_HOME,
    // an absolute HOME, then the fixed system folder. An empty or relative value counts as not
    // set, so the next one is tried.
    struct Case {
        std::map<std::string, std::string> env;
        const char* folder;
    } cases[] = {
        {{{"STATE_DIRECTORY", "/var/lib/orvessa-a:/var/lib/other"}, {"XDG_STATE_HOME", "/x"}}, "/var/lib/orvessa-a"},
        {{{"XDG_STATE_HOME", "/home/li/.state"}, {"HOME", "/home/li"}}, "/home/li/.state/orvessa"},
        {{{"XDG_STATE_HOME", "relative"}, {"HOME", "/home/li"}}, "/home/li/.local/state/orvessa"},
        {{{"STATE_DIRECTORY", ""}, {"HOME", "/home/li"}}, "/home/li/.local/state/orvessa"},
        {{{"HOME", "."}}, "/var/lib/orvessa"},
        {{}, "/var/lib/orvessa"},
    };
    for (const auto& c : cases) {
        // Behaves like getenv: null for a name that is absent, "" for one set to nothing. The
        // pointers lead into the case's own map and hold during the call.
        auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(util::stateFolder(env), c.folder);
    }
}

// Amounts are whole fen, so 19850 is 198.5 yuan and 5 is 0.05. Text drops trailing zeros but keeps
// an inner one, as in 198.05.
TEST(Money, YuanWithAtMostTwoDecimals) {
    EXPECT_EQ(util::yuan(19800), 198);
    EXPECT_EQ(util::yuan(19850), 198.5);
    EXPECT_EQ(util::yuan(5), 0.05);
    EXPECT_EQ(util::yuanText(19850), "198.5");
    EXPECT_EQ(util::yuanText(19805), "198.05");
    EXPECT_EQ(util::yuanText(0), "0");
    // Digits are needed on both sides of a point, with at most two after it. Signs, exponents and
    // a ten-digit amount are refused rather than rounded or cut.
    struct Case {
        const char* text;
        std::optional<util::Fen> fen;
    } cases[] = {{"198", 19800},         {"198.5", 19850},     {"198.50", 19850},           {"0.01", 1},
                 {"198.", std::nullopt}, {".5", std::nullopt}, {"1.234", std::nullopt},     {"-1", std::nullopt},
                 {"1e3", std::nullopt},  {"", std::nullopt},   {"1234567890", std::nullopt}};
    for (auto& c : cases) EXPECT_EQ(util::parseYuan(c.text), c.fen) << c.text;
}

TEST(Masks, PhoneKeepsFirstThreeAndLastFour) {
    EXPECT_EQ(store::maskPhone("13812345678"), "138****5678");
    // A number too short to hide anything still gets the stars, and its digits are not repeated as
    // an ending.
    EXPECT_EQ(store::maskPhone("12"), "12****");
}

// The check looks at the text of the path. Parent and current folder parts, a leading, doubled or
// trailing slash, blanks and bytes outside ASCII are each refused.
TEST(Media, PathsStayInsideTheFolder) {
    struct Case {
        const char* path;
        bool safe;
    } cases[] = {{"images/a.jpg", true},     {"images/notice/description/n1a.jpg", true},
                 {"images/../x.jpg", false}, {"../x.jpg", false},
                 {"/etc/passwd", false},     {"images//a.jpg", false},
                 {"images/./a.jpg", false},  {"images/a b.jpg", false},
                 {"images/a.jpg/", false},   {"images/\xE5\x9B\xBE.jpg", false}};
    for (auto& c : cases) EXPECT_EQ(safeMediaPath(c.path), c.safe) << c.path;
    // The ending is matched without regard to case, and an unknown one gives "".
    EXPECT_EQ(mediaType("a.JPG"), "image/jpeg");
    EXPECT_EQ(mediaType("a.png"), "image/png");
    EXPECT_EQ(mediaType("a.db"), "");
}

TEST(Utf8, RefusesWhatIsNotText) {
    EXPECT_TRUE(http::validUtf8("上海 abc"));
    EXPECT_FALSE(http::validUtf8("\xFF"));
    EXPECT_FALSE(http::validUtf8("\xC0\xAF"));     // overlong "/"
    EXPECT_FALSE(http::validUtf8("\xED\xA0\x80")); // a surrogate
    EXPECT_FALSE(http::validUtf8("\xE4\xB8"));     // cut short
    // Counts characters, not bytes: two Chinese characters of three bytes and two letters make 4,
    // not 8.
    EXPECT_EQ(http::utf8Length("上海ab"), 4u);
}

} // namespace
} // namespace orvessa
