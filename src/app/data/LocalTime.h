#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app {

/// A day on the civil calendar.
struct CivilDay {
    int year = 1970;
    int month = 1; // 1…12
    int day = 1;   // 1…31

    /// Days since 1970-01-01 (negative before).
    std::int64_t serial() const;
    static CivilDay fromSerial(std::int64_t days);
    /// The day `n` days later (earlier for negative n), across month and year ends.
    CivilDay plus(int n) const { return fromSerial(serial() + n); }
    /// 0 = Sunday … 6 = Saturday.
    int weekday() const;
    /// "2015-03-08".
    std::string padded() const;
    /// "yyyy-MM-dd" (also without leading zeros); nothing for any other text or an impossible day.
    static std::optional<CivilDay> parse(std::string_view text);
    bool operator==(const CivilDay&) const = default;
};

/// The wall-clock time on the phone's local calendar, to the minute.
struct LocalTime {
    CivilDay date;
    int hour = 0;
    int minute = 0;

    /// Minutes since 1970-01-01 00:00 local: what lead times are measured in.
    std::int64_t minutes() const { return date.serial() * 1440 + hour * 60 + minute; }
    /// The time `minutes` after 1970-01-01 00:00 local (before it for negative counts).
    static LocalTime fromMinutes(std::int64_t minutes);
    /// A date "T" time as the server writes it ("2026-03-09T14:00:00"; seconds are dropped), or
    /// nothing for any other text.
    static std::optional<LocalTime> parse(std::string_view text);
    /// A date and time as a person sets it: "2027-01-01T23:20" or "2027-01-01 23:20" and
    /// nothing more, or nothing.
    static std::optional<LocalTime> parseSetting(std::string_view text);
};

/// A clock that reads `start` at once and runs on from there as `nowMs` counts milliseconds:
/// an app told what time it is, for demos and tests.
std::function<LocalTime()> clockFrom(const LocalTime& start, std::function<std::int64_t()> nowMs);

/// The local time now: the platform's calendar clock (Services::localTime) or, without one, the
/// system's local time.
LocalTime localNow();

} // namespace app
