// The lessons: the list from the home page with its summaries and pictures, a lesson's text and
// pictures, and both giving way to a booking from the favourites.
#include <gtest/gtest.h>

#include "BookingFixture.h"
#include "app/client/main/lesson/LessonDetView.h"
#include "app/client/main/lesson/LessonListView.h"
#include "app/orvessa.h"
#include "display/TextField.h"

using namespace app;

namespace {

class Lessons : public apptest::BookingFixture {
protected:
    std::shared_ptr<ClientMain> main() { return Cmain::myMain.lock(); }
    // An empty `picture` stands for a lesson without one.
    static Json lesson(const char* id, const char* title, const char* text, const char* picture) {
        return {{"id", id}, {"title", title}, {"descriptionText", text}, {"picture", picture}};
    }
    void answerList(Json rows) {
        http->on(api::notice_findAll).json({{"message", "1"}, {"pagination", {{"rows", std::move(rows)}}}});
    }
    void answerLesson(const char* title, const char* text) {
        http->on(api::notice_findById)
            .json({{"message", "1"}, {"notice", {{"title", title}, {"descriptionText", text}}}});
    }
    // Register the list's answer first, because the tap on btn4 sends the request. The full path
    // picks the home page's own btn4.
    void openList() {
        start();
        tapOn("ClientMainView.myPage.info.btn4");
        passTransition();
        runOut();
    }
    // Delivered answers can start timed work that sends further requests. Four rounds of answers
    // and 300 ms let such a chain finish, where a single settle might stop halfway.
    void runOut() {
        for (int i = 0; i < 4; ++i) {
            settle();
            advance(300);
        }
    }
};

TEST_F(Lessons, TheListShowsEachLessonsTitleSummaryAndPicture) {
    // `##` separates blocks and `@text` marks a text. The summary is the first block if that is a
    // text: lesson 1 shows only the part before n1.jpg, and lesson 2, which begins with a picture,
    // shows none although text follows.
    answerList(Json::array({lesson("1", "秋季护肤", "@text多喝水，少熬夜。##n1.jpg##@text其余", "images/l1.jpg"),
                            lesson("2", "肩颈放松", "n2.jpg##只有图后的文字", ""),
                            lesson("3", "足部护理", "@text泡脚", "images/l3.jpg")}));
    http->on("l1.jpg").fail();
    http->on("l3.jpg").body(jpegOf(280, 200));
    openList();
    // The typed lookup and the plain one have to agree, which proves that the list is the page on
    // top.
    EXPECT_EQ(main()->nav->top<LessonListView>(), main()->nav->topPage());
    EXPECT_FALSE(home()->visible);
    EXPECT_EQ(http->last(api::notice_findAll)->var("rows"), "100");
    EXPECT_EQ(h().text("LessonListView.myPage.titleBar.titleTxt"), "Sorvia养成记");
    struct Row {
        const char *title, *summary;
    };
    const Row rows[] = {{"秋季护肤", "多喝水，少熬夜。"}, {"肩颈放松", ""}, {"足部护理", "泡脚"}};
    for (int i = 0; i < 3; ++i) {
        const auto row = "lesson" + std::to_string(i);
        EXPECT_EQ(h().text(row + ".titleTxt"), rows[i].title);
        EXPECT_EQ(h().text(row + ".desTxt"), rows[i].summary) << row;
    }
    // A failed picture leaves only its row without one.
    EXPECT_EQ(h().find("lesson0.picMc").width(), 0);
    // The third row gets its picture although the first one failed, so one failure does not stop
    // the rest.
    EXPECT_EQ(h().find("lesson2.picMc").width(), LessonListView::PICTURE_WIDTH);
    back();
    passTransition();
    EXPECT_TRUE(home()->visible);
    EXPECT_FALSE(main()->nav->top<LessonListView>());
}

TEST_F(Lessons, ALessonShowsItsBlocksInOrderAndGoesBackToTheListAsItWas) {
    answerList(Json::array({lesson("1", "秋季护肤", "@text多喝水", ""), lesson("2", "肩颈放松", "@text放松", "")}));
    // A picture that cannot be had is left out; the text after it still shows.
    answerLesson("肩颈放松", "@text第一段####a.jpg##b.jpg##@text第三段");
    http->on("a.jpg").body(jpegOf(640, 300));
    http->on("b.jpg").fail();
    openList();
    // Kept to compare after going back: the same object has to be on top again, not a new list.
    auto list = main()->nav->top<LessonListView>();
    tapOn("lesson1");
    passTransition();
    runOut();
    auto detail = main()->nav->top<LessonDetView>();
    ASSERT_TRUE(detail);
    EXPECT_FALSE(list->visible);
    EXPECT_EQ(http->last(api::notice_findById)->var("id"), "2");
    EXPECT_EQ(h().text("LessonDetView.myPage.titleBar.titleTxt"), "肩颈放松");
    // The text names only the file; the page puts the folder for lesson pictures in front.
    EXPECT_NE(http->last("a.jpg")->url.find("images/notice/description/a.jpg"), std::string::npos);
    const auto& blocks = detail->description().blocks();
    ASSERT_EQ(blocks.size(), 3u) << "no empty block between two marks; the failed picture left out";
    EXPECT_EQ(blocks[0]->child<display::TextField>("txt")->text(), "第一段");
    EXPECT_EQ(blocks[2]->child<display::TextField>("txt")->text(), "第三段");
    EXPECT_LT(blocks[1]->y, blocks[2]->y);
    back();
    passTransition();
    EXPECT_EQ(main()->nav->topPage(), list);
    EXPECT_TRUE(list->visible);
    // A single request over the whole test means that going back did not load the list anew.
    EXPECT_EQ(http->requestsFor(api::notice_findAll).size(), 1u) << "the list as it was";
}

TEST_F(Lessons, BothPagesGiveWayToABookingFromTheFavouritesAndIgnoreTheBackKeyElsewhere) {
    answerList(Json::array({lesson("1", "秋季护肤", "@text多喝水", "")}));
    answerLesson("秋季护肤", "@text多喝水");
    openList();
    tapOn("lesson0");
    passTransition();
    runOut();
    // Another tab shows: the back key is not the lessons'.
    shell()->selectTab(4);
    passTransition();
    back();
    passTransition();
    EXPECT_TRUE(main()->nav->top<LessonDetView>());
    shell()->selectTab(1);
    passTransition();
    // The favourites send this event before they begin a booking. It clears the stack down to the
    // home page, hence the size of 1 below.
    orvessa::pushBackEvent(Globe::COL_START);
    passTransition();
    EXPECT_FALSE(h().exists("LessonDetView"));
    EXPECT_FALSE(h().exists("LessonListView"));
    EXPECT_EQ(main()->nav->size(), 1u);
}

} // namespace
