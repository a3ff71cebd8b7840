/*
 * Turns a row of the start list into a clock time, a label and a calendar day, and works out which
 * rows and days can still be booked. The other row functions build on startHour and startMinute,
 * so the list's layout is decided there.
 */
#include "app/client/main/BookingTime.h"

#include <fmt/format.h>

namespace app::booking {

// Two rows make an hour, wrapping at midnight: row 3 gives 11, row 28 gives 24 % 24 = 0.
int startHour(int row) { return (10 + row / 2) % 24; }

int startMinute(int row) { return row % 2 == 0 ? 0 : 30; }

std::string startText(int row) { return fmt::format("{:02}:{:02}", startHour(row), startMinute(row)); }

// Hours below 10 occur only after the wrap, because the list begins at 10.
bool afterMidnight(int row) { return startHour(row) < 10; }

std::string startLabel(int row, std::string_view beforeNote) {
    if (!afterMidnight(row)) return startText(row);
    return startText(row) + std::string(beforeNote) + NEXT_DAY_TEXT;
}

int startRow(const std::string& hhmm) {
    for (int i = 0; i < kStarts; ++i)
        if (startText(i) == hhmm) return i;
    return -1;
}

CivilDay startDay(const CivilDay& day, int row) { return afterMidnight(row) ? day.plus(1) : day; }

bool tooSoon(const CivilDay& day, int row, const LocalTime& now) {
    const LocalTime start{startDay(day, row), startHour(row), startMinute(row)};
    // Exactly 90 minutes ahead is still allowed; a past start gives a negative difference and
    // counts as too soon.
    return start.minutes() - now.minutes() < kLeadMinutes;
}

int tooSoonRows(const CivilDay& day, const LocalTime& now) {
    // Starts only get later down the list, so the too-soon ones are the leading rows.
    int n = 0;
    while (n < kStarts && tooSoon(day, n, now)) ++n;
    return n;
}

std::vector<CivilDay> startDays(const LocalTime& now) {
    const CivilDay& today = now.date;
    std::vector<CivilDay> days;
    // At 00:10 last night's 02:00 is 110 minutes off, so yesterday is listed; at 00:31 only 89
    // remain and it drops out.
    if (tooSoonRows(today.plus(-1), now) < kStarts) days.push_back(today.plus(-1));
    for (int i = 0; i < 4; ++i) days.push_back(today.plus(i));
    return days;
}

const char* weekdayName(int weekday) {
    static const char* names[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    // The second modulo keeps negative input in range: -1 becomes 6.
    return names[((weekday % 7) + 7) % 7];
}

std::string shortDate(const CivilDay& day) { return fmt::format("{}-{}-{}", day.year, day.month, day.day); }

} // namespace app::booking
