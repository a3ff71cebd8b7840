// The project kinds, a kind's projects, driven as a customer would.
#include <gtest/gtest.h>

#include "ProjectPages.h"

using namespace app;
using apptest::ProjectPages;

namespace {

// Walks from the home page to the project kinds and into one kind, checking the requests sent, the
// tile layout and the row text. The answers are registered before the pages open; the kind tapped
// supplies both the id of the second request and the title of the list.
TEST_F(ProjectPages, KindTilesInTwoColumnsOpenTheirProjects) {
    answerKinds(5);
    answerProjects();
    start();
    tapOn("btn1");
    passTransition();
    auto kinds = main()->nav->find<OrderProjectFirstView>();
    ASSERT_TRUE(kinds);
    EXPECT_EQ(h().text("titleTxt"), "项目列表");
    auto q = http->last(api::kind_pageQuery);
    EXPECT_EQ(q->var("cityId"), "sh");
    EXPECT_EQ(q->var("rows"), "100");
    ASSERT_EQ(kinds->tiles().size(), 5u);
    const double row = kinds->tiles()[0]->height();
    // Tile i stands at x = 300 * (i % 2) and y = row * (i / 2), so tile 3 is at (300, row).
    const std::pair<double, double> places[] = {{0, 0}, {300, 0}, {0, row}, {300, row}, {0, 2 * row}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(kinds->tiles()[i]->x, places[i].first) << i;
        EXPECT_EQ(kinds->tiles()[i]->y, places[i].second) << i;
    }
    // Kind 1 has no picture; the ones after it still load.
    EXPECT_EQ(h().get<display::Sprite>("kind1.picMc").numChildren(), 0);
    EXPECT_EQ(h().get<display::Sprite>("kind2.picMc").numChildren(), 1);

    tapOn("kind0");
    passTransition();
    auto p = http->last(api::projectkk_pageQueryByKindId);
    EXPECT_EQ(p->var("kId"), "k0");
    EXPECT_EQ(p->var("rows"), "100");
    EXPECT_FALSE(p->var("page").has_value()) << "no page for this one";
    EXPECT_EQ(h().text("titleTxt"), "种类0");
    EXPECT_FALSE(kinds->visible);
    EXPECT_EQ(h().text("project1.titleTxt"), "精油SPA");
    EXPECT_EQ(h().text("project0.desTxt"), "");
    {
        // No description: the title stands in the middle of its row.
        const auto& row = h().find("project0");
        const auto& title = h().get<display::TextField>("project0.titleTxt");
        // Equal space above and below means centred; a difference of up to one unit is allowed.
        const double above = title.y, below = row.height() - title.y - title.boxHeight();
        EXPECT_NEAR(above, below, 1.0);
    }
}

} // namespace
