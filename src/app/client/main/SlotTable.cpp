/*
 * Builds and runs a four-day timetable of start cells. build must come first, since it stores the
 * buttons and cells the rest works on; setDate then gives a day the date without which its cells
 * cannot be chosen. markTaken and markStartTaken close cells, and tap leads either to showDay or
 * to choose, which writes chosen_. A cell's state is kept in its own artwork, where setCell writes
 * it and cellState reads it back.
 */
#include "app/client/main/SlotTable.h"

#include <fmt/format.h>

#include "app/client/main/BookingTime.h"
#include "app/kit/ScrollArea.h"
#include "app/manager/Records.h"
#include "artwork/Artwork.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace app {

namespace {

display::TextField& field(const display::Sprite& s, const char* name) { return *s.child<display::TextField>(name); }

} // namespace

// Building again discards the earlier cells and dates, so setDate has to follow before a start can
// be chosen.
void SlotTable::build(const display::Sprite& timeMc, const LocalTime& now) {
    for (int d = 1; d <= DAYS; ++d) {
        const auto i = static_cast<size_t>(d - 1);
        dayMcs_[i] = timeMc.child<display::Sprite>("dayMc" + std::to_string(d));
        grids_[i] = timeMc.child<display::Sprite>("daysMc" + std::to_string(d));
        grids_[i]->removeChildren();
        cells_[i].clear();
        dates_[i].reset();
        for (int row = 0; row < booking::kStarts; ++row) {
            auto cell = artwork::make("TimeMc");
            cell->name = "time" + std::to_string(row);
            // Row 8, for example, falls in column 2 of the second line: x is 2 * 98 = 196 and y is
            // 72.
            cell->x = (row % COLUMNS) * CELL_STEP_X;
            cell->y = (row / COLUMNS) * CELL_STEP_Y;
            auto& txt = field(*cell, "txt");
            // The label the wheel shows: a start after midnight says it is on the next day,
            // on a second, smaller line so that it keeps to its cell.
            txt.setText(booking::startLabel(row, "\n"));
            if (booking::afterMidnight(row)) txt.setSize(NEXT_DAY_SIZE);
            field(*cell, "parTxt").setText(std::to_string(d));
            field(*cell, "idTxt").setText(std::to_string(row));
            // Each cell starts out free so that its flag and colour are set; the check after it
            // may close it.
            setCell(*cell, 1);
            // The first day is today: its starts less than 90 minutes ahead cannot be booked.
            if (d == 1 && booking::tooSoon(now.date, row, now)) setCell(*cell, 4);
            grids_[i]->addChild(cell);
            cells_[i].push_back(cell);
        }
    }
    showDay(1);
}

void SlotTable::setDate(int d, const CivilDay& date) {
    // Day numbers count from 1 while the arrays count from 0, so anything outside 1 to 4 is turned
    // away before it becomes an index.
    if (d < 1 || d > DAYS) return;
    const auto i = static_cast<size_t>(d - 1);
    dates_[i] = date;
    auto& button = *dayMcs_[i];
    // For 3 June 2015 the month reads 2015-06 and the first day text 03; the second reads 2015.6.3
    // on day 1 and 3 on the other days.
    field(button, "monthTxt").setText(fmt::format("{:04}-{:02}", date.year, date.month));
    field(button, "dayTxt1").setText(fmt::format("{:02}", date.day));
    field(button, "dayTxt2")
        .setText(d == 1 ? fmt::format("{}.{}.{}", date.year, date.month, date.day) : std::to_string(date.day));
}

// Only the time part of an entry is used: from 2015-06-30T10:30:00 the five characters after the
// T, 10:30, pick the row, and d alone says which day is meant. Entries that are not strings, have
// no T or match no row are skipped.
void SlotTable::markTaken(int d, const nlohmann::json& planTimes) {
    if (d < 1 || d > DAYS) return;
    for (const auto& entry : planTimes) {
        const auto text = entry.is_string() ? entry.get<std::string>() : std::string();
        const auto t = text.find('T');
        if (t == std::string::npos) continue;
        const int row = booking::startRow(text.substr(t + 1, 5));
        if (row < 0) continue;
        setCell(*cells_[static_cast<size_t>(d - 1)][static_cast<size_t>(row)], 4);
    }
}

void SlotTable::markStartTaken(const std::string& start) {
    const auto t = start.find('T');
    if (t == std::string::npos) return;
    const auto day = CivilDay::parse(start.substr(0, t));
    const int row = booking::startRow(start.substr(t + 1, 5));
    if (!day || row < 0) return;
    // No day number is given here, so the day is found by comparing dates. With 30 June as day 1,
    // the start 2015-07-01T00:30:00 closes a cell of day 1, not of day 2.
    for (int d = 1; d <= DAYS; ++d) {
        const auto i = static_cast<size_t>(d - 1);
        // A start after midnight is listed under the day before its date.
        if (dates_[i] && booking::startDay(*dates_[i], row) == *day) setCell(*cells_[i][static_cast<size_t>(row)], 4);
    }
}

// A tap on a cell that choose refuses still returns true, because it did land in the table.
bool SlotTable::tap(const display::DisplayObject* target) {
    for (int d = 1; d <= DAYS; ++d) {
        if (isWithin(target, dayMcs_[static_cast<size_t>(d - 1)])) {
            showDay(d);
            return true;
        }
        const auto& cells = cells_[static_cast<size_t>(d - 1)];
        for (size_t row = 0; row < cells.size(); ++row) {
            if (!isWithin(target, cells[row])) continue;
            choose(d, static_cast<int>(row));
            return true;
        }
    }
    return false;
}

void SlotTable::showDay(int d) {
    // All four days are then walked, so buttons and grids agree whatever day was shown before.
    currentDay_ = d;
    for (int k = 1; k <= DAYS; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        dayMcs_[i]->child<display::Clip>("bg")->gotoAndStop(k == d ? 2 : 1);
        grids_[i]->visible = k == d;
        // Every free cell shows as free again; the chosen start stays chosen all the same.
        for (auto& c : cells_[i])
            if (cellState(*c) != 4) setCell(*c, 1);
    }
}

void SlotTable::choose(int d, int row) {
    const auto i = static_cast<size_t>(d - 1);
    auto& cell = *cells_[i][static_cast<size_t>(row)];
    // A closed cell, or a day without a date to build the start from, leaves the earlier choice as
    // it was.
    if (field(cell, "selTxt").text() == "0" || !dates_[i]) return;
    // Frees the cell chosen before, so that one cell at most looks chosen in this grid. Closed
    // cells keep their state.
    for (auto& c : cells_[i])
        if (cellState(*c) != 4) setCell(*c, 1);
    setCell(cell, 2);
    // A start after midnight is on the date after the day it is listed under.
    chosen_ = booking::startDay(*dates_[i], row).padded() + " " + booking::startText(row);
}

// The checked access throws std::out_of_range for a day or row that does not exist. Day 0 does
// too, since -1 turns into a huge index.
display::SpritePtr SlotTable::cell(int d, int row) const {
    return cells_.at(static_cast<size_t>(d - 1)).at(static_cast<size_t>(row));
}

int SlotTable::cellState(const display::Sprite& cell) { return cell.child<display::Clip>("bg")->currentState(); }

// Frame, flag and colour have to change together: choose goes by the flag, while showDay goes by
// the frame. State 4 sets the flag to 0, and the other states set it to 1.
void SlotTable::setCell(display::Sprite& cell, int state) {
    cell.child<display::Clip>("bg")->gotoAndStop(state);
    field(cell, "selTxt").setText(state == 4 ? "0" : "1");
    field(cell, "txt").setColor(state == 4 ? TAKEN_COLOR : state == 2 ? CHOSEN_COLOR : FREE_COLOR);
}

} // namespace app
