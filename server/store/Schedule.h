#pragma once
// The booking grid: a day's starts run every half hour from 10:00 to 23:30 and on from 00:00 to
// 02:00 of the next calendar day.

#include "util/DateTime.h"

#include <string_view>
#include <vector>

namespace orvessa::store {

// No order lasts longer than this; searches for overlapping orders look back this far only.
constexpr int kLongestOrderMinutes = 24 * 60;

// The 33 starts of the day that begins on date's calendar day.
std::vector<util::CivilSeconds> dayGrid(const util::DateTime& date);

// Whether a start lies on the grid (minute 00 or 30, between 10:00 and 02:00).
bool onGrid(util::CivilSeconds start);

// workTime is the technician's comma-separated list of starts ("10:00,10:30,..."); an empty list
// means every start of the grid. Entries may be written without leading zeros.
bool worksAt(std::string_view workTime, util::CivilSeconds start);

// Whether [aStart, aStart + aMinutes) and [bStart, bStart + bMinutes) share any moment.
bool overlaps(util::CivilSeconds aStart, int aMinutes, util::CivilSeconds bStart, int bMinutes);

} // namespace orvessa::store
