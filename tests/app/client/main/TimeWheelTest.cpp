// The start picker's wheels as the project detail shows them, dragged as a customer would.
#include <gtest/gtest.h>

#include "project/ProjectPages.h"

using namespace app;
using apptest::ProjectPages;

namespace {

TEST_F(ProjectPages, WheelsFollowTheFingerAndSnapToARow) {
    answerProject();
    openProjectDetail();
    tapOn("timeShowMc");
    auto page = detail();
    auto& wheel = page->timeWheel();
    auto band = centreOf(h().find("timeMcGreen.row1"));
    struct Case {
        double dy;
        int index;
    };
    const Case cases[] = {
        {-71 * 3 - 20, 4}, // three rows and a bit: the nearest row
        {71 * 10, 0},      // past the first row: back to it
        {-71 * 3 + 30, 3},
        {-71 * 40, 32}, // past the last row: the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dy);
        press(band.x, band.y);
        move(band.x, band.y + c.dy / 2);
        EXPECT_DOUBLE_EQ(wheel.y(), TimeWheel::REST_Y - 71 * page->curTime2 + c.dy / 2) << "it follows the finger";
        move(band.x, band.y + c.dy);
        release(band.x, band.y + c.dy);
        passTransition();
        EXPECT_EQ(wheel.index(), c.index);
        EXPECT_EQ(page->curTime2, c.index);
        EXPECT_DOUBLE_EQ(wheel.y(), TimeWheel::REST_Y - TimeWheel::ROW_HEIGHT * c.index);
        EXPECT_DOUBLE_EQ(h().find("timeMcBlack").y, wheel.y()) << "both stacks move together";
    }
    tapOn("comBtn");
    EXPECT_EQ(main()->draft()->start, "2026-3-10 02:00") << "the night after the 9th";
}

} // namespace
