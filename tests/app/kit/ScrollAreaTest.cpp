/*
 * Drives a two-tab scrolling list with simulated drags and checks where the row containers come to
 * rest. The fixture builds a page with a 640 by 600 window at y 200, fills both tabs with twenty
 * rows and shows the first. A container's y is the scroll position: 200 shows the top, smaller
 * values show later rows. Springing back takes time, so tests advance the clock before reading a
 * resting place.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/kit/TabbedList.h"
#include "display/Shape.h"

using namespace app;

namespace {

display::SpritePtr rowOf(double h) {
    auto row = std::make_shared<display::Sprite>();
    auto bg = std::make_shared<display::Shape>();
    bg->items.push_back(display::ShapeItem::rect({0, 0, 640, h}, 0xFFFFFFFF));
    row->addChild(bg);
    return row;
}

/// A page of two tabs over one window, as the order and coupon lists are drawn.
class ScrollList : public apptest::AppFixture {
protected:
    void SetUp() override {
        startApp();
        page = std::make_shared<display::Sprite>();
        auto mask = std::make_shared<display::Shape>();
        mask->name = "maskMc";
        mask->items.push_back(display::ShapeItem::rect({0, 0, 640, 600}, 0xFFFFFFFF));
        mask->y = 200;
        page->addChild(mask);
        for (int n = 1; n <= 2; ++n) {
            auto info = std::make_shared<display::Sprite>();
            info->name = "info" + std::to_string(n);
            info->y = 200;
            page->addChild(info);
            auto bar = rowOf(80);
            bar->name = "titleBar" + std::to_string(n);
            bar->x = (n - 1) * 320;
            page->addChild(bar);
        }
        auto hl = rowOf(4);
        hl->name = "titleBarMask";
        page->addChild(hl);
        root->myAll->addChild(page);
        tabs = std::make_unique<TabbedList>(*page, "titleBar", 2, page->find("maskMc"));
        for (int n = 1; n <= 2; ++n)
            for (int i = 0; i < 20; ++i) {
                // Picks the container that the next addRow fills, so it has to come first.
                tabs->scroll().setInfo(tabs->info(n));
                tabs->scroll().addRow(rowOf(100));
            }
        tabs->switchTo(1);
    }
    display::SpritePtr page;
    std::unique_ptr<TabbedList> tabs;
};

} // namespace

TEST_F(ScrollList, RowsStackAndTheBoundLetsTheLastRowMeetTheWindowBottom) {
    auto& s = tabs->scroll();
    EXPECT_EQ(tabs->info(1)->childAt(19)->y, 1900);
    // Twenty rows of 100 make 2000, so a top at -1200 puts the content's bottom at 800, the
    // window's lower edge.
    EXPECT_DOUBLE_EQ(s.barLength(), 200 + 600 - 2000);
    EXPECT_FALSE(s.fits());
    // The finger is followed one to one, past the end, then the content springs back.
    drag({320, 500}, 0, -1500, 3);
    // -1300 is 100 past the bound of -1200; after 150 ms it is on its way back and after 300 ms it
    // has arrived.
    EXPECT_DOUBLE_EQ(tabs->info(1)->y, 200 - 1500);
    advance(150);
    EXPECT_GT(tabs->info(1)->y, 200 - 1500);
    advance(150);
    EXPECT_DOUBLE_EQ(tabs->info(1)->y, s.barLength());
}

TEST_F(ScrollList, SwitchingTabsPutsTheContainerAtTheTop) {
    drag({320, 500}, 0, -400, 3);
    advance(300);
    // 200 - 400 stays inside the bound of -1200, so nothing springs back.
    EXPECT_DOUBLE_EQ(tabs->info(1)->y, -200);
    tap(*page->find("titleBar2"));
    const int tab = tabs->tabOf(page->find("titleBar2").get());
    ASSERT_EQ(tab, 2);
    tabs->switchTo(tab);
    EXPECT_EQ(tabs->curPage(), 2);
    EXPECT_FALSE(tabs->info(1)->visible);
    EXPECT_TRUE(tabs->info(2)->visible);
    EXPECT_DOUBLE_EQ(page->find("titleBarMask")->x, 320);
    // Drags now move the second tab's rows only.
    drag({320, 500}, 0, -300, 3);
    EXPECT_DOUBLE_EQ(tabs->info(2)->y, -100);
    advance(300);
    tabs->switchTo(1);
    EXPECT_DOUBLE_EQ(tabs->info(1)->y, 200) << "the tab shown again starts at the top";
}

TEST_F(ScrollList, ShortContentDoesNotDrag) {
    auto& s = tabs->scroll();
    s.clearRows();
    s.addRow(rowOf(100));
    s.layout();
    // One row of 100 in a window of 600.
    EXPECT_TRUE(s.fits());
    drag({320, 250}, 0, 300, 5);
    EXPECT_DOUBLE_EQ(tabs->info(1)->y, 200);
}
