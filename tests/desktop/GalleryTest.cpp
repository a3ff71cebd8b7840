#include "Harness.h"
#include "desktop/Gallery.h"

#include <gtest/gtest.h>

// The gallery exercises the harness the way screen tests will use it.
struct GalleryTest : ::testing::Test {
    desktop::GalleryApp app;
    support::Harness h{app};
    display::Clip& heart(int row) { return h.get<display::Clip>("info.row" + std::to_string(row) + ".heartMc"); }
};

TEST_F(GalleryTest, TappingARowTogglesItsHeartButADragDoesNot) {
    EXPECT_EQ(heart(1).currentState(), 1);
    h.tap("row1");
    EXPECT_EQ(heart(1).currentState(), 2);
    h.drag("row1", 0, -40, 3); // three moves: a drag
    EXPECT_EQ(heart(1).currentState(), 2);
    h.drag("row1", 0, 10, 2); // two moves still count as a tap
    EXPECT_EQ(heart(1).currentState(), 1);
}

TEST_F(GalleryTest, TheListFollowsTheFingerAndSpringsBack) {
    auto& info = h.find("info");
    double top = info.y;
    h.drag("row0", 0, 300); // pulled down past the top
    EXPECT_NEAR(info.y, top + 300, 1e-6);
    h.advance(150);
    EXPECT_GT(info.y, top);
    h.advance(150);
    EXPECT_DOUBLE_EQ(info.y, top);
    // Pulled far up: springs back so the last row's bottom meets the mask's bottom.
    h.drag("row1", 0, -2000);
    h.settle();
    auto& mask = h.find("maskMc");
    EXPECT_DOUBLE_EQ(info.y + info.height(), mask.y + mask.height());
    EXPECT_TRUE(h.visible("row11"));
    EXPECT_FALSE(h.visible("row0")) << "scrolled out of the mask";
}

TEST_F(GalleryTest, TypingGoesThroughTheFieldsFilters) {
    h.erase("phoneTxt");
    h.type("phoneTxt", "138-0013 8000abc999");
    EXPECT_EQ(h.text("phoneTxt"), "13800138000");
    EXPECT_EQ(h.stage().focus(), &h.get<display::TextField>("phoneTxt"));
    h.tap("okBtn");
    EXPECT_EQ(h.text("titleTxt"), "已预约");
    EXPECT_EQ(h.stage().focus(), nullptr);
}

TEST_F(GalleryTest, BadStepsSayWhatIsWrong) {
    EXPECT_THROW(h.tap("noSuchBtn"), desktop::DriverError);
    EXPECT_THROW(h.type("okBtn", "1"), desktop::DriverError);
    h.find("okBtn").visible = false;
    try {
        h.tap("okBtn");
        FAIL();
    } catch (const desktop::DriverError& e) {
        EXPECT_NE(std::string(e.what()).find("hidden"), std::string::npos) << e.what();
    }
}
