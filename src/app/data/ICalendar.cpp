/*
 * Writes one booked service as iCalendar text. calendar puts the object together line by line: the
 * stamp helpers format times, escapeText prepares free text, and foldLine then splits each line
 * and ends it. Escaping has to come before folding, because escapeText would turn the line breaks
 * of a fold into literal "\n" text. No state is kept between calls.
 */
#include "app/data/ICalendar.h"

#include <ctime>

#include <fmt/format.h>

namespace app::ical {

namespace {

constexpr std::size_t kLineOctets = 75;

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Carries no zone mark, so it is only meaningful beside a TZID; the seconds are 00 because
// LocalTime stops at minutes.
std::string localStamp(const LocalTime& t) {
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}00", t.date.year, t.date.month, t.date.day, t.hour, t.minute);
}

// Going through the minute count carries over midnight: 23:30 plus 60 becomes 00:30 on the next
// day.
LocalTime plusMinutes(const LocalTime& t, int minutes) { return LocalTime::fromMinutes(t.minutes() + minutes); }

std::string utcStamp(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                       tm.tm_min, tm.tm_sec);
}

} // namespace

std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A single pass over the input, so the backslashes added here are not escaped again.
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            // CR LF, and a CR alone (the app's own line break), are one break.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\n";
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            // Other control characters are not allowed in a value.
        } else {
            out += c;
        }
    }
    return out;
}

std::string foldLine(std::string_view line) {
    std::string out;
    std::size_t used = 0; // octets on the current physical line
    for (std::size_t i = 0; i < line.size();) {
        std::size_t len = 1;
        while (i + len < line.size() && continuation(static_cast<unsigned char>(line[i + len]))) ++len;
        // A character that does not fit moves whole to the next line. After "SUMMARY:" (8 octets),
        // 22 three-octet characters reach 74; the next would make 77, so it starts a new line,
        // which holds 74 octets after its space.
        if (used + len > kLineOctets) {
            out += "\r\n ";
            used = 1; // the space that starts the continuation
        }
        out.append(line.substr(i, len));
        used += len;
        i += len;
    }
    out += "\r\n";
    return out;
}

std::string calendar(const Event& e) {
    const std::string zone = ZONE;
    std::string out;
    auto line = [&out](std::string_view text) { out += foldLine(text); };
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//Orvessa//Orvessa//ZH");
    line("CALSCALE:GREGORIAN");
    line("METHOD:PUBLISH");
    // The zone has kept UTC+8 without daylight saving since 1991.
    line("BEGIN:VTIMEZONE");
    // DTSTART and DTEND below refer to the zone by this name, so all three use the same string.
    line("TZID:" + zone);
    line("BEGIN:STANDARD");
    line("DTSTART:19700101T000000");
    line("TZOFFSETFROM:+0800");
    line("TZOFFSETTO:+0800");
    line("TZNAME:CST");
    line("END:STANDARD");
    line("END:VTIMEZONE");
    line("BEGIN:VEVENT");
    line("UID:" + escapeText(e.uid));
    line("DTSTAMP:" + utcStamp(e.stampUtc));
    line("DTSTART;TZID=" + zone + ":" + localStamp(e.start));
    line("DTEND;TZID=" + zone + ":" + localStamp(plusMinutes(e.start, e.minutes)));
    line("SUMMARY:" + escapeText(e.summary));
    if (!e.location.empty()) line("LOCATION:" + escapeText(e.location));
    if (!e.description.empty()) line("DESCRIPTION:" + escapeText(e.description));
    line("END:VEVENT");
    line("END:VCALENDAR");
    return out;
}

} // namespace app::ical
