#pragma once
// Local civil date and time. The service runs in one time zone, so points in time are kept as
// seconds of local civil time since 1970-01-01 00:00 ("civil seconds") and never converted.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvessa::util {

using CivilSeconds = std::int64_t;

struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    CivilSeconds seconds() const;
    static DateTime fromSeconds(CivilSeconds s);
    // The midnight that starts this date.
    DateTime date() const { return {year, month, day, 0, 0, 0}; }
};

// Reads the forms the app sends: "2015-3-8", "2015-03-7", "2015-3-8 10:30", "2015-3-8 10:30:00"
// and "2015-03-08T10:30:00". Leading zeros are optional; the fields must name a real date and
// time. Nothing else is accepted (no trailing text).
std::optional<DateTime> parseDateTime(std::string_view text);
// Like parseDateTime but the text must carry a time of day.
std::optional<DateTime> parseDateAndTime(std::string_view text);
// Like parseDateTime but the text must be a date only.
std::optional<DateTime> parseDate(std::string_view text);

std::string formatDate(CivilSeconds s);       // yyyy-MM-dd
std::string formatDateTime(CivilSeconds s);   // yyyy-MM-ddTHH:mm:ss
std::string formatHourMinute(CivilSeconds s); // HH:mm

int daysInMonth(int year, int month);

// Where the server reads the current local time; tests put in a fixed clock.
using Clock = std::function<CivilSeconds()>;
CivilSeconds systemNow();
// Seconds of the system's steady clock, which setting the date does not move.
std::int64_t steadySeconds();
// A clock that reads `start` at once and runs on from there as `ticks` counts seconds: a server
// told what time it is, for demos and tests.
Clock clockFrom(CivilSeconds start, std::function<std::int64_t()> ticks = steadySeconds);

constexpr CivilSeconds kMinute = 60;
constexpr CivilSeconds kHour = 3600;
constexpr CivilSeconds kDay = 86400;

} // namespace orvessa::util
