/*
 * Turns dates and times into plain counts and back, and reads them from text. CivilDay maps a day
 * to a serial number, LocalTime builds its minute count on that, and arithmetic is done on the
 * counts so that month and year ends need no special case. Both parsers return nothing on bad
 * input; parseSetting checks the stricter form and leaves the values to parse.
 */
#include "app/data/LocalTime.h"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

#include "app/Services.h"

namespace app {

// Days from and to the civil calendar: the proleptic Gregorian algorithm on 400-year eras.
std::int64_t CivilDay::serial() const {
    // Years run from March here, so January and February belong to the year before and a leap day
    // falls at the very end.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: for April, m
    // is 1 and the result is 31.
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Shifts the zero point to 1970-01-01. For that day era is 4 and doe is 135080, so 584388 +
    // 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

CivilDay CivilDay::fromSerial(std::int64_t z) {
    z += 719468;
    // Integer division rounds toward zero, so a negative count is lowered first; this keeps doe
    // within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

int CivilDay::weekday() const {
    // The remainder is negative before 1970, hence the added 7: for serial -1 the sum is 10 and
    // the result 3, a Wednesday.
    const std::int64_t s = serial();
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((s % 7) + 7 + 4) % 7);
}

std::string CivilDay::padded() const { return fmt::format("{:04}-{:02}-{:02}", year, month, day); }

std::optional<CivilDay> CivilDay::parse(std::string_view text) {
    int parts[3] = {0, 0, 0};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc() || next == p) return std::nullopt;
        p = next;
        if (i < 2) {
            if (p == end || *p != '-') return std::nullopt;
            ++p;
        }
    }
    if (p != end) return std::nullopt;
    CivilDay d{parts[0], parts[1], parts[2]};
    // An impossible day does not survive the round trip: 2015-02-30 comes back as 2015-03-02 and
    // is refused. The month range is tested first, since serial expects 1 to 12.
    if (d.month < 1 || d.month > 12 || d.day < 1 || fromSerial(d.serial()) != d) return std::nullopt;
    return d;
}

LocalTime localNow() {
    if (services().localTime) return services().localTime();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, tm.tm_hour, tm.tm_min};
}

LocalTime LocalTime::fromMinutes(std::int64_t minutes) {
    std::int64_t days = minutes / 1440, rest = minutes % 1440;
    // Moves a negative remainder into the day before: -1 becomes day -1 with 1439 minutes, which
    // is 1969-12-31 23:59.
    if (rest < 0) {
        rest += 1440;
        --days;
    }
    return {CivilDay::fromSerial(days), static_cast<int>(rest / 60), static_cast<int>(rest % 60)};
}

std::optional<LocalTime> LocalTime::parseSetting(std::string_view text) {
    // The date, one separator and exactly "HH:MM": what parse reads once the separator is a T.
    const auto at = text.find_first_of("T ");
    if (at == std::string_view::npos || text.size() != at + 6) return std::nullopt;
    std::string server(text);
    server[at] = 'T';
    return parse(server);
}

std::function<LocalTime()> clockFrom(const LocalTime& start, std::function<std::int64_t()> nowMs) {
    const std::int64_t origin = nowMs();
    // Only whole minutes since the origin count: after 90000 ms the clock is one minute past its
    // start.
    return [from = start.minutes(), origin, nowMs = std::move(nowMs)] {
        return LocalTime::fromMinutes(from + (nowMs() - origin) / 60000);
    };
}

std::optional<LocalTime> LocalTime::parse(std::string_view text) {
    const auto t = text.find('T');
    // The length test comes before the reads of the separator and of the digits up to t + 5.
    if (t == std::string_view::npos || text.size() < t + 6 || text[t + 3] != ':') return std::nullopt;
    auto day = CivilDay::parse(text.substr(0, t));
    if (!day) return std::nullopt;
    auto two = [&](std::size_t at) {
        const char a = text[at], b = text[at + 1];
        return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
    };
    const int hour = two(t + 1), minute = two(t + 4);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    return LocalTime{*day, hour, minute};
}

} // namespace app
