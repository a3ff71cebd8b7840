// A technician's ratings: the averages and their hearts, the comments with masked numbers,
// rows that grow with their lines, and the customer's way in and out.

#include "ServiceFixture.h"
#include "app/service/ServiceScoreView.h"
#include "display/Clip.h"

namespace apptest {
namespace {

namespace api = app::api;

// Checks the ratings page from both entrances: the technician's own settings and a customer's
// page. The page asks for the comments first and for the averages only once those are accepted, so
// tests that expect scores must script a successful comment answer too. Scores are read as texts
// and as counted hearts, and comment rows by their position and height. The last test follows the
// page through tab changes, the back key and a booking event.
class Ratings : public ServiceFixture {
protected:
    // A heart counts as filled when its clip is in state 3. The result is how many of the five are
    // filled, not which ones.
    int filled(int group) {
        int n = 0;
        for (int i = 0; i < 5; ++i)
            n += h().get<display::Clip>("ServiceScoreView.myPage.heart" + std::to_string(group) + ".heart" +
                                        std::to_string(i))
                     .currentState() == 3;
        return n;
    }
    // Opens the page the technician's way, through the settings, so the requests carry his own id,
    // 3.
    void openOwn() {
        openWorkspace();
        openFromHome("settingBtn");
        tapOn("ServiceSettingView.myPage.btn1");
        runOut();
    }
    static Json comment(const char* phone, const std::string& text) {
        return {{"comment", text}, {"time", "2026-03-01T12:00:00"}, {"customer", {{"phoneNum", phone}, {"photo", ""}}}};
    }
};

TEST_F(Ratings, AveragesShowOneDecimalAndRoundedHearts) {
    struct Case {
        Json value;
        const char* text;
        int hearts;
    };
    // The averages may arrive as numbers, as text such as "3.6", or as null, which counts as 0.
    // Whole numbers still get a decimal, and 9 is cut to 5.0 with five hearts.
    const Case cases[] = {{4.2, "4.2", 4}, {4, "4.0", 4},       {4.5, "4.5", 5},   {0, "0.0", 0},
                          {5, "5.0", 5},   {nullptr, "0.0", 0}, {"3.6", "3.6", 4}, {9, "5.0", 5}};
    // An empty but accepted list is enough to let the page go on to the averages.
    http->on(api::comment_findCommentByTechnicianId).json({{"message", "1"}, {"comments", Json::array()}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // All three averages carry the case's value, so one expectation serves the three groups.
        http->on(api::comment_queryAppraise)
            .json({{"message", "1"}, {"comment", {{"credit", c.value}, {"major", c.value}, {"timeKeeping", c.value}}}});
        openOwn();
        EXPECT_EQ(http->last(api::comment_queryAppraise)->var("tId"), "3");
        for (int g = 1; g <= 3; ++g) {
            EXPECT_EQ(h().text("ServiceScoreView.myPage.heartTxt" + std::to_string(g)), c.text);
            EXPECT_EQ(filled(g), c.hearts);
        }
    }
}

TEST_F(Ratings, NoScoresWhenTheCommentsAreRefused) {
    http->on(api::comment_findCommentByTechnicianId).json({{"message", "0"}});
    openOwn();
    // The averages must not even be requested. The 0.0 below is what the page shows without an
    // answer.
    EXPECT_TRUE(http->requestsFor(api::comment_queryAppraise).empty());
    EXPECT_EQ(h().text("ServiceScoreView.myPage.heartTxt1"), "0.0");
}

TEST_F(Ratings, CommentsMaskTheNumberAndGrowWithTheirLines) {
    // Long enough to need more than one line.
    const std::string longText(400, 'x');
    http->on(api::comment_findCommentByTechnicianId)
        .json({{"message", "1"},
               {"comments", Json::array({comment("13812345678", "很好"),
                                         comment("138****5678", longText),
                                         comment("12345", "好"),
                                         {{"comment", "无号码"}}})}});
    http->on(api::comment_queryAppraise).json({{"message", "1"}, {"comment", Json::object()}});
    openOwn();
    const std::string row = "ServiceScoreView.myPage.info.comment";
    EXPECT_EQ(h().text(row + "0.nameTxt"), "138****5678");
    EXPECT_EQ(h().text(row + "1.nameTxt"), "138****5678");
    EXPECT_EQ(h().text(row + "2.nameTxt"), "****");
    // This comment has no customer at all, and still shows the stars instead of failing.
    EXPECT_EQ(h().text(row + "3.nameTxt"), "****");
    EXPECT_EQ(h().text(row + "0.timeTxt"), "2026-03-01");
    auto& shortText = h().get<display::TextField>(row + "0.detTxt");
    auto& tall = h().get<display::TextField>(row + "1.detTxt");
    // A box is 29 per line plus 4, so one line makes 33 and two lines make 62.
    EXPECT_EQ(shortText.boxHeight(), 29 + 4);
    EXPECT_GT(tall.numLines(), 1);
    EXPECT_EQ(tall.boxHeight(), tall.numLines() * 29 + 4);
    // A row takes 96 plus its text box. A one-line comment would put the next row 129 further
    // down, a two-line one 158.
    EXPECT_EQ(h().find(row + "2").y - h().find(row + "1").y, 96 + tall.boxHeight()) << "the next row starts below";
}

TEST_F(Ratings, FromACustomerPageTheyBelongToTheTab) {
    http->on(api::comment_findCommentByTechnicianId).json({{"message", "1"}, {"comments", Json::array()}});
    http->on(api::comment_queryAppraise).json({{"message", "1"}, {"comment", Json::object()}});
    // Only the customer shell is started here; no technician logs in, so the id in the request can
    // only come from addScore.
    start();
    auto main = app::Cmain::myMain.lock();
    ASSERT_TRUE(main->addScore("t7"));
    runOut();
    EXPECT_EQ(http->last(api::comment_findCommentByTechnicianId)->var("tId"), "t7");
    EXPECT_TRUE(h().visible("ServiceScoreView"));
    // Another tab: the back key is not its business.
    shell()->selectTab(4);
    passTransition();
    back();
    runOut();
    EXPECT_TRUE(h().exists("ServiceScoreView"));
    // Back on the tab where the page was opened, the same key now closes it.
    shell()->selectTab(1);
    passTransition();
    back();
    runOut();
    EXPECT_FALSE(h().exists("ServiceScoreView"));
    // A booking from the favourites closes it.
    ASSERT_TRUE(main->addScore("t7"));
    runOut();
    // The event alone must close the page here, with no back key pressed.
    app::orvessa::pushBackEvent(app::Globe::COL_START);
    runOut();
    EXPECT_FALSE(h().exists("ServiceScoreView"));
}

} // namespace
} // namespace apptest
