#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/data/LocalTime.h"
#include "display/Shape.h"
#include "display/Sprite.h"

namespace app {

/// A technician's schedule for four days: per day a button (`dayMc1` … `dayMc4`) and a grid
/// (`daysMc1` … `daysMc4`) of the 33 half-hour starts (cells TimeMc, six to a row). A cell is
/// free, chosen or unavailable (states 1, 2, 4 of its `bg`); its `selTxt` is "1" while it can
/// be chosen. Starts too soon after now are unavailable on the first day, taken starts on any
/// day; a day whose date is not known has no choosable cell. The rows 00:00 to 02:00 of a day
/// are the night after it, so a start there is on the next date.
class SlotTable {
public:
    static constexpr int DAYS = 4;
    static constexpr int COLUMNS = 6;
    static constexpr double CELL_STEP_X = 98;
    static constexpr double CELL_STEP_Y = 72;
    static constexpr display::Color FREE_COLOR = 0xFF333333;
    static constexpr display::Color CHOSEN_COLOR = 0xFFFFFFFF;
    static constexpr display::Color TAKEN_COLOR = 0xFFE9656B;
    /// The text size of a start after midnight, whose label takes two lines of its cell.
    static constexpr double NEXT_DAY_SIZE = 20;

    /// Builds the cells in `timeMc` and greys the first day's starts that are too soon at `now`
    /// (the first day is today); day 1 is current.
    void build(const display::Sprite& timeMc, const LocalTime& now);

    /// Holds the date the server gave for day `d` (1…4) and shows its label: the first day as
    /// year.month.day, the others as the day of the month.
    void setDate(int d, const CivilDay& date);
    std::optional<CivilDay> date(int d) const { return dates_.at(static_cast<size_t>(d - 1)); }
    /// Marks unavailable the cells of day `d` whose start is listed in `planTimes` (date "T" time).
    void markTaken(int d, const nlohmann::json& planTimes);
    /// Marks unavailable the cell of one start (date "T" time, as a record holds it), on
    /// whichever day lists it; a start on none of the days changes nothing.
    void markStartTaken(const std::string& start);

    /// Handles a tap inside the table; true when it was on a day button or a cell.
    bool tap(const display::DisplayObject* target);
    int currentDay() const { return currentDay_; }
    void showDay(int d);
    /// The chosen start as "yyyy-MM-dd HH:MM", "" until one is chosen.
    const std::string& chosen() const { return chosen_; }

    display::SpritePtr cell(int d, int row) const;
    /// A cell's state: 1 free, 2 chosen, 4 unavailable.
    static int cellState(const display::Sprite& cell);

private:
    void setCell(display::Sprite& cell, int state);
    void choose(int d, int row);

    std::array<display::SpritePtr, DAYS> dayMcs_;
    std::array<display::SpritePtr, DAYS> grids_;
    std::array<std::vector<display::SpritePtr>, DAYS> cells_;
    std::array<std::optional<CivilDay>, DAYS> dates_;
    int currentDay_ = 1;
    std::string chosen_;
};

} // namespace app
