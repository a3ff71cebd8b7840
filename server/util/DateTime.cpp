/*
 * Converts between calendar fields and a count of seconds since 1970-01-01 that carries no time
 * zone, and reads and writes both as text. Two inverse day-count functions carry the conversions;
 * parsing checks ranges before it returns a date, and formatting goes through the fields again.
 * The clocks at the end supply the current time in the same unit.
 */
#include "util/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace orvessa::util {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(int y, int m, int d) {
    // Years run from March here, so the leap day falls at the year's end: 2024-02-29 belongs to
    // year 2023.
    y -= m <= 2;
    // Rounds down for negative years as well, which keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0 and 29 February gives 337 + 28 = 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Shifts day 0 from 0000-03-01 to 1970-01-01: that date has era 4 and doe 135080, and 584388 +
    // 135080 - 719468 is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. Without this the last day of an era, 146096,
    // would give year 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March, so 10 and 11 are January and February, for which the next line adds
    // the year back.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Reads 1 to maxDigits decimal digits at pos.
bool number(std::string_view s, std::size_t& pos, int maxDigits, int& out) {
    int n = 0, digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < maxDigits) {
        n = n * 10 + (s[pos] - '0');
        ++pos;
        ++digits;
    }
    // A further digit is an error, not a stop: "123" fails with maxDigits 2. Fewer digits pass, so
    // "2024-3-5" can be read. out is written on success alone.
    if (digits == 0 || (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')) return false;
    out = n;
    return true;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

enum class TimePart { optional, required, forbidden };

std::optional<DateTime> parse(std::string_view s, TimePart timePart) {
    DateTime t;
    std::size_t pos = 0;
    if (!number(s, pos, 4, t.year) || !expect(s, pos, '-') || !number(s, pos, 2, t.month) || !expect(s, pos, '-') ||
        !number(s, pos, 2, t.day))
        return std::nullopt;
    // The month must be checked before daysInMonth, which uses it as an index.
    if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > daysInMonth(t.year, t.month))
        return std::nullopt;
    if (pos == s.size()) {
        if (timePart == TimePart::required) return std::nullopt;
        return t;
    }
    if (timePart == TimePart::forbidden) return std::nullopt;
    if (s[pos] != ' ' && s[pos] != 'T') return std::nullopt;
    ++pos;
    if (!number(s, pos, 2, t.hour) || !expect(s, pos, ':') || !number(s, pos, 2, t.minute)) return std::nullopt;
    // Seconds may be left out, as in "10:30", but whatever follows the minutes must then be a
    // colon and a number.
    if (pos < s.size() && (!expect(s, pos, ':') || !number(s, pos, 2, t.second))) return std::nullopt;
    if (pos != s.size() || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

} // namespace

// month must be 1 to 12, as it indexes the table unchecked. 1900 has 28 days in February, 2000 has
// 29.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

CivilSeconds DateTime::seconds() const {
    return daysFromCivil(year, month, day) * kDay + hour * kHour + minute * kMinute + second;
}

DateTime DateTime::fromSeconds(CivilSeconds s) {
    DateTime t;
    // Rounds down before 1970 so that rest is never negative: -1 gives day -1 and 23:59:59.
    std::int64_t days = s >= 0 ? s / kDay : -((-s + kDay - 1) / kDay);
    std::int64_t rest = s - days * kDay;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / kHour);
    t.minute = static_cast<int>(rest % kHour / kMinute);
    t.second = static_cast<int>(rest % kMinute);
    return t;
}

std::optional<DateTime> parseDateTime(std::string_view text) { return parse(text, TimePart::optional); }
std::optional<DateTime> parseDateAndTime(std::string_view text) { return parse(text, TimePart::required); }
std::optional<DateTime> parseDate(std::string_view text) { return parse(text, TimePart::forbidden); }

std::string formatDate(CivilSeconds s) {
    auto t = DateTime::fromSeconds(s);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

// The "T" form written here can be read back by parseDateTime and parseDateAndTime.
std::string formatDateTime(CivilSeconds s) {
    auto t = DateTime::fromSeconds(s);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

std::string formatHourMinute(CivilSeconds s) {
    auto t = DateTime::fromSeconds(s);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
    return buf;
}

// Takes the wall clock of the process's time zone and counts its fields as they stand, so the
// result jumps when local time does. tm counts years from 1900 and months from 0.
CivilSeconds systemNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec}
        .seconds();
}

// Unaffected by changes to the system clock; its starting point is arbitrary, so just differences
// between two readings mean something.
std::int64_t steadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Clock clockFrom(CivilSeconds start, std::function<std::int64_t()> ticks) {
    // Read before ticks is moved into the lambda. With start 1000 and origin 50, a reading of 57
    // gives 1007.
    const std::int64_t origin = ticks();
    return [start, origin, ticks = std::move(ticks)] { return start + (ticks() - origin); };
}

} // namespace orvessa::util
