// The calendar file of an order, read back with libical's parser: its times, zone, texts and
// the octet limit of its lines.

#include "app/data/ICalendar.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <memory>
#include <sstream>

namespace {

using app::ical::Event;

struct Parsed {
    std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> calendar{nullptr, icalcomponent_free};
    icalcomponent* event = nullptr;
};

Parsed parse(const std::string& text) {
    Parsed p;
    p.calendar.reset(icalparser_parse_string(text.c_str()));
    if (p.calendar) p.event = icalcomponent_get_first_component(p.calendar.get(), ICAL_VEVENT_COMPONENT);
    return p;
}

Event sample() {
    Event e;
    e.uid = "order-20150308000001@orvessa";
    e.start = {{2015, 3, 8}, 23, 30};
    e.minutes = 90;
    e.summary = "中式推拿/90min，美疗师近处";
    e.location = "上海市 杨浦区 国定路1号, 3号楼; 门禁\\1234";
    e.description = "订单号：20150308000001\r联系人：Alice\n电话：13900000001";
    e.stampUtc = 1425772800; // 2015-03-08 00:00 UTC
    return e;
}

TEST(ICalendar, LibicalReadsBackTheTimesZoneAndTexts) {
    const Event e = sample();
    const std::string text = app::ical::calendar(e);
    auto p = parse(text);
    ASSERT_TRUE(p.calendar) << text;
    ASSERT_NE(p.event, nullptr) << text;
    // No part of the file is something libical had to guess at.
    EXPECT_EQ(icalcomponent_count_errors(p.calendar.get()), 0) << text;

    EXPECT_STREQ(icalcomponent_get_uid(p.event), e.uid.c_str());
    EXPECT_STREQ(icalcomponent_get_summary(p.event), e.summary.c_str());
    EXPECT_STREQ(icalcomponent_get_location(p.event), e.location.c_str());
    // A lone CR is the app's own line break: it comes back as a line feed.
    EXPECT_STREQ(icalcomponent_get_description(p.event), "订单号：20150308000001\n联系人：Alice\n电话：13900000001");

    struct Case {
        const char* what;
        icaltimetype t;
        int year, month, day, hour, minute;
    } cases[] = {
        {"start", icalcomponent_get_dtstart(p.event), 2015, 3, 8, 23, 30},
        // Past midnight: the end is on the next day.
        {"end", icalcomponent_get_dtend(p.event), 2015, 3, 9, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.t.year, c.year) << c.what;
        EXPECT_EQ(c.t.month, c.month) << c.what;
        EXPECT_EQ(c.t.day, c.day) << c.what;
        EXPECT_EQ(c.t.hour, c.hour) << c.what;
        EXPECT_EQ(c.t.minute, c.minute) << c.what;
        ASSERT_NE(c.t.zone, nullptr) << c.what;
        EXPECT_STREQ(icaltimezone_get_tzid(const_cast<icaltimezone*>(c.t.zone)), app::ical::ZONE) << c.what;
    }
    // The zone is the file's own: 23:30 there is 15:30 UTC.
    icaltimetype utc = icaltime_convert_to_zone(icalcomponent_get_dtstart(p.event), icaltimezone_get_utc_timezone());
    EXPECT_EQ(utc.hour, 15);
    EXPECT_EQ(utc.minute, 30);
    icaltimetype stamp = icalcomponent_get_dtstamp(p.event);
    EXPECT_TRUE(icaltime_is_utc(stamp));
    EXPECT_EQ(icaltime_as_timet(stamp), e.stampUtc);
}

TEST(ICalendar, LinesEndInCrlfAndFoldAt75OctetsBetweenCharacters) {
    Event e = sample();
    // Long enough to fold several times, in three-octet characters and ASCII.
    e.location =
        std::string(40, 'a') + "上海市杨浦区国定路一号三号楼二单元十二层一千二百零三室请按门铃" + std::string(90, 'b');
    const std::string text = app::ical::calendar(e);
    std::size_t start = 0, lines = 0, folded = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends in CRLF";
        const std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size(), 75u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        if (!line.empty() && line[0] == ' ') {
            ++folded;
            // A continuation never starts inside a character.
            ASSERT_GT(line.size(), 1u);
            EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << line;
        }
        ++lines;
        start = end + 2;
    }
    EXPECT_GE(folded, 3u);
    auto p = parse(text);
    ASSERT_NE(p.event, nullptr);
    EXPECT_STREQ(icalcomponent_get_location(p.event), e.location.c_str());
}

TEST(ICalendar, EscapesTextValues) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a,b", "a\\,b"},    {"a;b", "a\\;b"},  {"a\\b", "a\\\\b"}, {"a\nb", "a\\nb"},
        {"a\r\nb", "a\\nb"}, {"a\rb", "a\\nb"}, {"a\x01z", "az"},   {"国定路", "国定路"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::ical::escapeText(c.in), c.out) << c.in;
}

} // namespace
