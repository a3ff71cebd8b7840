#pragma once

#include <functional>
#include <string>
#include <vector>

#include "display/EventDispatcher.h"
#include "display/Sprite.h"

namespace app {

class MySprite;

/// One wheel of the day and time picker: two stacks of the same rows (artwork ProSelTimeBar)
/// that always move together, one in black and one in green that shows through the selection
/// band. The row under the band is the wheel's index; a press on a row drags the wheel, the
/// release snaps it to the nearest row (0.3 s). Leading rows can be taken out of the choice
/// (`setFirst`): they are hidden and the wheel never rests above the first row left.
///
///     day_.build(panel->child<Sprite>("dayMcBlack"), panel->child<Sprite>("dayMcGreen"), labels, codes, 1);
///     day_.attach(*this, [this] { dayReleased(); });
class TimeWheel {
public:
    /// Rows are this far apart; the wheel whose row i lies under the band rests at
    /// y = REST_Y − ROW_HEIGHT × i.
    static constexpr double ROW_HEIGHT = 71;
    static constexpr double REST_Y = -208;
    /// Where row 0 stands inside a stack, so that a stack at REST_Y shows it in the band.
    static constexpr double FIRST_ROW_Y = 421;
    static constexpr double SNAP_SECONDS = 0.3;
    static constexpr double MOVE_SECONDS = 0.1;

    TimeWheel() = default;
    TimeWheel(const TimeWheel&) = delete;
    TimeWheel& operator=(const TimeWheel&) = delete;

    /// Fills both stacks with one row per label (`codes` go into the hidden codeTxt) and rests
    /// the wheel on `index`.
    void build(display::SpritePtr black, display::SpritePtr green, const std::vector<std::string>& labels,
               const std::vector<std::string>& codes, int index);
    /// Drags for as long as `page` is live; `onRelease` hears each release after the snap began.
    void attach(MySprite& page, std::function<void()> onRelease);

    int rows() const { return static_cast<int>(labels_.size()); }
    int index() const { return index_; }
    int first() const { return first_; }
    const std::string& label(int i) const { return labels_.at(static_cast<size_t>(i)); }
    const std::string& code(int i) const { return codes_.at(static_cast<size_t>(i)); }
    /// The y both stacks have now.
    double y() const;
    bool dragging() const { return dragging_; }

    /// Hides rows 0 … n−1 and lets the choice start at row n; a wheel resting above it moves
    /// there in 0.1 s. 0 shows every row.
    void setFirst(int n);

private:
    void press();
    void follow();
    void release();
    void rest(int i, double seconds);
    double pointerY() const;

    display::SpritePtr black_, green_;
    std::vector<std::string> labels_, codes_;
    std::function<void()> onRelease_;
    display::Subscription move_, release_;
    int index_ = 0;
    int first_ = 0;
    bool dragging_ = false;
    double offset_ = 0;
};

} // namespace app
