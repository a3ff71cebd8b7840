#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/data/LocalTime.h"

namespace app::booking {

/// The half-hour starts a booking can choose, 10:00 to 02:00: the hours 10…23 of a day, then
/// 00…02 of the night after it. There is no 02:30.
inline constexpr int kStarts = 33;
/// The least time between now and a start that can still be booked.
inline constexpr int kLeadMinutes = 90;
/// The notice when a start is too soon.
inline constexpr const char* TOO_SOON_TEXT = "\r请至少提前1.5小时预约！";

int startHour(int row);
int startMinute(int row);
/// "10:00", "10:30", … "02:00".
std::string startText(int row);
/// True for the rows 00:00 to 02:00: the night after the day they are listed under.
bool afterMidnight(int row);
/// The note a start after midnight carries: it falls on the day after the one it is listed under.
inline constexpr const char* NEXT_DAY_TEXT = "（次日）";
/// As the wheel and the time bar show a start: "10:30", and "01:00（次日）" after midnight;
/// `beforeNote` goes between the time and the note (a line break where the label takes two).
std::string startLabel(int row, std::string_view beforeNote = "");
/// The row of an "HH:MM" text, or -1.
int startRow(const std::string& hhmm);
/// The calendar day a start listed under `day` falls on: the rows 00:00 to 02:00 are the night
/// after, so they belong to the next day.
CivilDay startDay(const CivilDay& day, int row);
/// The days a booking can list its starts under at `now`: today and the three after it, led by
/// yesterday while a start of last night (today after midnight) is still far enough ahead.
std::vector<CivilDay> startDays(const LocalTime& now);
/// True when the start of `row` listed under `day` is less than 90 minutes after `now` (or past).
bool tooSoon(const CivilDay& day, int row, const LocalTime& now);
/// How many leading rows under `day` are too soon at `now` (0 for a later day).
int tooSoonRows(const CivilDay& day, const LocalTime& now);

/// "周日" … "周六" by day of the week (0 = Sunday).
const char* weekdayName(int weekday);
/// "2015-3-8": without leading zeros, as the project detail writes its days.
std::string shortDate(const CivilDay& day);

} // namespace app::booking
