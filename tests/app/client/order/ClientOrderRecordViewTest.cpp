// The review of a finished order, opened from its detail in the orders tab and driven as a
// customer would: the review check, the heart scales, the comment and the submission.
#include <gtest/gtest.h>

#include "../ClientFixture.h"
#include "app/AttView.h"
#include "app/client/ClientOrder.h"
#include "app/client/order/ClientOrderDetView.h"
#include "app/client/order/ClientOrderRecordView.h"
#include "app/client/order/ClientOrderView.h"
#include "app/manager/UrlManager.h"
#include "display/Clip.h"
#include "display/PointerEvent.h"
#include "display/Stage.h"
#include "display/Utf8.h"

using namespace app;
using Mode = app::ClientOrderRecordView::Mode;

namespace {

// Ends in a dot so that a child's name can be appended directly: PAGE + "heart1.heart0" addresses
// the first mark of the first scale.
constexpr const char* PAGE = "ClientOrderRecordView.myPage.";

// Drives the page through the client shell with scripted server answers. The constructor prepares
// the detail's requests, openDetail() must come before anything that uses tab(), and the check
// answer has to be scripted before the review is pushed. The helpers tap through the stage so that
// covers count, except tapSubmitPastTheCover().
class OrderReview : public apptest::ClientFixture {
protected:
    OrderReview() {
        // The detail beneath reads its order and looks for the review too; it is finished.
        http->on(api::orderform_findById)
            .json({{"message", "1"},
                   {"orderform",
                    {{"id", "9"},
                     {"state", "1"},
                     {"name", "王芳"},
                     {"technicians", Json::array({{{"id", "t1"}, {"name", "李静"}}})}}}});
        // Serves the detail's own look for a review; tests script the check again before they open
        // the review page.
        answerCheck(noReview());
    }

    /// What the server says of an order without review.
    static Json noReview() { return {{"message", "1"}, {"comments", ""}}; }
    // The ratings are Json rather than int so that a test can also pass text, fractions, null or
    // objects. The answer lists exactly one review.
    static Json review(Json credit, Json major, Json timeKeeping, const char* text = "手法专业，很准时") {
        return {
            {"message", "1"},
            {"comments",
             Json::array({{{"comment", text}, {"credit", credit}, {"major", major}, {"timeKeeping", timeKeeping}}})}};
    }
    void answerCheck(const Json& answer) { http->on(api::comment_findCommentByOrderformId).json(answer); }

    // Locks a weak reference, so the result is null when the orders tab does not exist. Apart from
    // page(), the helpers dereference it unchecked and need openDetail() first.
    std::shared_ptr<ClientOrder> tab() { return Cmain::myOrder.lock(); }
    // Searches the direct children of the tab and skips a page that has left, so that after
    // reopen() the outgoing page is not mistaken for the fresh one. Null means that no review page
    // is open.
    std::shared_ptr<ClientOrderRecordView> page() {
        auto tab = this->tab();
        if (!tab) return nullptr;
        for (auto& c : tab->children())
            if (auto p = std::dynamic_pointer_cast<ClientOrderRecordView>(c); p && !p->hasLeft()) return p;
        return nullptr;
    }

    /// A customer on the orders tab, looking at a finished order's detail.
    void openDetail() {
        answerCities(cities({{"sh", "上海"}}));
        openShell();
        advance(AttView::HIDE_MS); // the notice that no position is known
        // The user is set before the orders tab is selected; the id "c1" is what the submission
        // must later send as cId.
        Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800001111"}};
        shell()->selectTab(2);
        passTransition();
        tab()->nav->push(std::make_shared<ClientOrderDetView>("9", "4"));
        passTransition();
    }
    /// The review, opened from the detail as its review button does.
    void openReview() {
        // The technician's id comes first, then the order's; they return in the submission as tId
        // and orderformId.
        tab()->nav->push(std::make_shared<ClientOrderRecordView>("t1", "9"));
        passTransition();
    }
    // The check is scripted after the detail has opened and before the page is pushed, so that the
    // answer goes to the page's request and not to the detail's.
    void open(const Json& check) {
        openDetail();
        answerCheck(check);
        openReview();
    }
    /// Leaves the page at once and opens a fresh one with another check answer.
    void reopen(const Json& check) {
        // On the first round of a loop no page is open yet, and there is nothing to close.
        if (auto p = page()) p->clearFn();
        passTransition();
        answerCheck(check);
        openReview();
    }

    // Scales count from 1 but marks from 0: mark(2, 3) is "heart2.heart3", the fourth heart of the
    // second scale.
    display::Clip& mark(int scale, int k) {
        return h().get<display::Clip>(std::string(PAGE) + "heart" + std::to_string(scale) + ".heart" +
                                      std::to_string(k));
    }
    /// The marks of a scale as the person sees them: "x" filled, "." empty.
    std::string marks(int scale) {
        std::string out;
        for (int k = 0; k < 5; ++k) {
            // A mark in neither known state becomes "?", so it fails the comparison instead of
            // passing as empty.
            const int s = mark(scale, k).currentState();
            out += s == ClientOrderRecordView::FILLED ? 'x' : s == ClientOrderRecordView::EMPTY ? '.' : '?';
        }
        return out;
    }
    // Takes the mark's index, not the score: rate(1, 2) taps the third heart and, on an editable
    // page, gives a score of 3. A cover above the mark can take the tap.
    void rate(int scale, int k) { tap(mark(scale, k)); }
    std::string comment() { return h().text(std::string(PAGE) + "contentTxt"); }
    display::TextField& commentField() { return h().get<display::TextField>(std::string(PAGE) + "contentTxt"); }
    bool covered() { return h().visible(std::string(PAGE) + "coverMc"); }
    bool canSubmit() { return h().visible(std::string(PAGE) + "comBtn"); }
    void submit() { h().tap(std::string(PAGE) + "comBtn"); }
    /// A tap delivered to comBtn itself, whatever lies over it.
    void tapSubmitPastTheCover() {
        // Dispatching on the button directly skips the search for what lies under the finger, so
        // only the button's own handling can stop the tap.
        display::PointerEvent tapped(display::EventType::tap, 0, 0);
        h().find(std::string(PAGE) + "comBtn").dispatchEvent(tapped);
        settle();
    }
    // Taking the focus away afterwards lets the page react as if the customer had finished. With
    // an empty text this brings the placeholder back.
    void writeComment(const std::string& text) {
        h().type(std::string(PAGE) + "contentTxt", text);
        stage->setFocus(nullptr);
    }
    // Takes scores from 1 to 5 and turns them into mark indexes: rateAll(5, 4, 3) taps marks 4, 3
    // and 2.
    void rateAll(int credit, int major, int timeKeeping) {
        rate(1, credit - 1);
        rate(2, major - 1);
        rate(3, timeKeeping - 1);
    }
    /// A tap that reaches the comment through the stage, as a finger does.
    void tapComment() { tap(commentField()); }
};

TEST_F(OrderReview, OpensCheckingAndAsksForTheOrdersReview) {
    openDetail();
    // The answer is held back until release(), which leaves time to look at the page while its
    // check is still pending.
    http->on(api::comment_findCommentByOrderformId).json(noReview()).hold();
    openReview();
    EXPECT_EQ(h().text("titleTxt"), "评价");
    EXPECT_FALSE(h().visible("addBtn"));
    EXPECT_EQ(comment(), ClientOrderRecordView::PLACEHOLDER);
    EXPECT_EQ(commentField().maxChars, ClientOrderRecordView::MAX_CHARS);
    EXPECT_EQ(page()->mode(), Mode::checking);
    EXPECT_TRUE(covered()) << "nothing can be entered before the check answers";
    rate(1, 2);
    EXPECT_EQ(marks(1), ".....");
    // The detail looks for the review as well, so the page's own request is the latest one.
    const auto check = http->requestsFor(api::comment_findCommentByOrderformId).back();
    EXPECT_EQ(check.var("orderformId"), "9");
    http->release();
    settle();
    EXPECT_EQ(page()->mode(), Mode::editable);
    EXPECT_FALSE(covered());
}

TEST_F(OrderReview, NoReviewInAnyFormLeavesThePageEditable) {
    // "" is what the server says; an empty list or no field at all say the same.
    const std::pair<const char*, Json> forms[] = {
        {"\"\"", noReview()}, {"[]", {{"message", "1"}, {"comments", Json::array()}}}, {"absent", {{"message", "1"}}}};
    openDetail();
    for (auto& [what, answer] : forms) {
        SCOPED_TRACE(what);
        reopen(answer);
        EXPECT_EQ(page()->mode(), Mode::editable);
        EXPECT_FALSE(covered());
        EXPECT_TRUE(canSubmit());
        EXPECT_EQ(comment(), ClientOrderRecordView::PLACEHOLDER);
        // Tapping mark 3 must fill four hearts, which shows that the page really takes input and
        // does not merely report the mode.
        rate(2, 3);
        EXPECT_EQ(marks(2), "xxxx.");
    }
}

TEST_F(OrderReview, AnExistingReviewIsShownReadOnly) {
    // Three different ratings, so that a value shown on the wrong scale would be noticed.
    open(review(5, 1, 3));
    EXPECT_EQ(page()->mode(), Mode::readOnly);
    EXPECT_FALSE(canSubmit());
    EXPECT_TRUE(covered());
    EXPECT_EQ(comment(), "手法专业，很准时");
    EXPECT_EQ(commentField().format().color, 0xFF333333u) << "the review is drawn as written text";
    EXPECT_EQ(marks(1), "xxxxx");
    EXPECT_EQ(marks(2), "x....");
    EXPECT_EQ(marks(3), "xxx..");

    // The cover takes the finger: no mark changes and the comment takes no focus.
    rate(2, 4);
    rate(3, 0);
    tapComment();
    EXPECT_EQ(marks(2), "x....");
    EXPECT_EQ(marks(3), "xxx..");
    EXPECT_FALSE(commentField().hasFocus());
    // The shown rating fills the marks but not the score, which stays empty until the customer
    // rates: scale 2 shows one heart and still has no score.
    EXPECT_EQ(page()->score(2), "");
}

TEST_F(OrderReview, RatingsFromTheServerFillTheMarksBelowThem) {
    // The ratings belong to scales 1, 2 and 3 in this order, and m1 to m3 are the marks expected
    // on them.
    struct Case {
        Json credit, major, timeKeeping;
        const char *m1, *m2, *m3;
    };
    // Past either end of the scale, text, fractions and things that are no number at all.
    const Case cases[] = {
        {"4", "2", "5", "xxxx.", "xx...", "xxxxx"},
        {7, 0, -2, "xxxxx", ".....", "....."},
        {1e308, -1e308, 2.5, "xxxxx", ".....", "xxx.."},
        {"x", nullptr, Json::object(), ".....", ".....", "....."},
        {Json::array({3}), "", "3.0", ".....", ".....", "xxx.."},
    };
    openDetail();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.credit.dump() + " " + c.major.dump() + " " + c.timeKeeping.dump());
        // Mark k is filled while k is below the rating: 2.5 fills marks 0, 1 and 2, which makes
        // three, 7 fills all five and -2 none. Text that reads as a number counts as that number,
        // so "3.0" fills three; other text, null, lists and objects fill none.
        reopen(review(c.credit, c.major, c.timeKeeping));
        EXPECT_EQ(page()->mode(), Mode::readOnly);
        EXPECT_EQ(marks(1), c.m1);
        EXPECT_EQ(marks(2), c.m2);
        EXPECT_EQ(marks(3), c.m3);
    }
    // A listed review that is no record still counts as a review: nothing to fill.
    reopen({{"message", "1"}, {"comments", Json::array({7})}});
    EXPECT_EQ(page()->mode(), Mode::readOnly);
    EXPECT_EQ(comment(), "");
    EXPECT_EQ(marks(1), ".....");
}

TEST_F(OrderReview, AFailedCheckKeepsThePageCovered) {
    // Each case scripts its answer through a function, because a failure or a silence cannot be
    // given as a Json value. The timeout flag marks the case that ends only when the clock moves.
    struct Case {
        const char* what;
        std::function<void(support::ScriptedHttp::Script&)> answer;
        bool timeout;
    };
    const Case cases[] = {
        {"refused",
         [](auto& s) {
             s.json({{"message", "0"}, {"comments", ""}});
         },
         false},
        {"network failure", [](auto& s) { s.fail(); }, false},
        {"not JSON", [](auto& s) { s.body("<html>502</html>"); }, false},
        {"time-out", [](auto& s) { s.silence(); }, true},
    };
    openDetail();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same steps as reopen(), with the case's own script in place of a Json answer.
        if (auto p = page()) p->clearFn();
        passTransition();
        c.answer(http->on(api::comment_findCommentByOrderformId));
        openReview();
        // A silent server ends the request only through the time limit, so the clock is moved just
        // past it.
        if (c.timeout) advance(UrlManager::TIME_LIMIT_MS + 100);
        settle();
        // Without a valid answer the page cannot know whether a review exists, so it stays in
        // checking and does not become editable.
        EXPECT_EQ(page()->mode(), Mode::checking);
        EXPECT_TRUE(covered());
        rate(1, 4);
        EXPECT_EQ(marks(1), ".....");
        tapComment();
        EXPECT_FALSE(commentField().hasFocus());
    }
}

TEST_F(OrderReview, HeartsFillUpToTheTappedMarkInTheirOwnScale) {
    open(noReview());
    rate(1, 3);
    EXPECT_EQ(marks(1), "xxxx.");
    // The score is text and one more than the tapped index: mark 3 gives "4".
    EXPECT_EQ(page()->score(1), "4");
    rate(1, 1);
    EXPECT_EQ(marks(1), "xx...") << "a lower tap replaces the score";
    EXPECT_EQ(page()->score(1), "2");
    EXPECT_EQ(marks(2), ".....");
    EXPECT_EQ(marks(3), ".....");
    EXPECT_EQ(page()->score(2), "");

    rate(2, 4);
    rate(3, 0);
    EXPECT_EQ(marks(1), "xx...") << "the other scales leave this one alone";
    EXPECT_EQ(marks(2), "xxxxx");
    EXPECT_EQ(marks(3), "x....");
    EXPECT_EQ(page()->score(2), "5");
    EXPECT_EQ(page()->score(3), "1");
    rate(3, 2);
    EXPECT_EQ(marks(3), "xxx..") << "a higher tap too";
    EXPECT_EQ(page()->score(3), "3");
}

TEST_F(OrderReview, SubmitChecksTheScalesThenTheCommentInOrder) {
    struct Case {
        std::vector<int> scales; // rated with three hearts each
        const char* comment;     // nullptr: untouched
        const char* toast;
    };
    // The first thing missing decides the message. With scales 2 and 3 rated, the missing credit
    // is named; with 1 and 3 rated, the missing major is named although the comment is written.
    const Case cases[] = {
        {{}, nullptr, ClientOrderRecordView::NO_CREDIT_TEXT},
        {{2, 3}, "很好", ClientOrderRecordView::NO_CREDIT_TEXT},
        {{1}, nullptr, ClientOrderRecordView::NO_MAJOR_TEXT},
        {{1, 3}, "很好", ClientOrderRecordView::NO_MAJOR_TEXT},
        {{1, 2}, "很好", ClientOrderRecordView::NO_TIME_TEXT},
        {{1, 2, 3}, nullptr, ClientOrderRecordView::NO_COMMENT_TEXT},
        // Focused and left empty: the placeholder is back, which is no comment either.
        {{1, 2, 3}, "", ClientOrderRecordView::NO_COMMENT_TEXT},
    };
    openDetail();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.scales) + " " + (c.comment ? c.comment : "untouched"));
        reopen(noReview());
        // Index 2 is the third heart, hence a score of three on each listed scale.
        for (int s : c.scales) rate(s, 2);
        // A null comment leaves the field alone, while an empty one still focuses and leaves it,
        // so the two cases take different paths to the same message.
        if (c.comment) writeComment(c.comment);
        submit();
        settle();
        EXPECT_EQ(toast(), c.toast);
        EXPECT_TRUE(http->requestsFor(api::comment_add).empty());
        EXPECT_EQ(page()->mode(), Mode::editable) << "the entries stay";
        // Lets the notice disappear before the next case; several cases expect the same text, and
        // a leftover one would satisfy them wrongly.
        advance(AttView::HIDE_MS + 100);
    }
}

TEST_F(OrderReview, TheCommentKeepsItsPlaceholderAndItsLimit) {
    open(noReview());
    auto& field = commentField();
    EXPECT_EQ(field.format().color, Placeholder::COLOR);
    tapComment();
    ASSERT_TRUE(field.hasFocus());
    EXPECT_EQ(comment(), "") << "the placeholder goes when the comment is focused";
    stage->setFocus(nullptr);
    EXPECT_EQ(comment(), ClientOrderRecordView::PLACEHOLDER) << "and comes back when it is left empty";

    writeComment("很好");
    tapComment();
    EXPECT_EQ(comment(), "很好") << "written text stays on focus";
    EXPECT_EQ(field.format().color, 0xFF333333u);
    stage->setFocus(nullptr);
    EXPECT_EQ(comment(), "很好");

    std::string many;
    // Mixes characters of one and three bytes to tell a limit in characters from one in bytes: 130
    // characters take 260 bytes, and the first 126 are 63 pairs of 4 bytes, 252 in all.
    for (int i = 0; i < 130; ++i) many += i % 2 ? "好" : "a";
    // The text written before is removed first, so that the limit is counted from an empty field.
    h().erase(std::string(PAGE) + "contentTxt");
    writeComment(many);
    EXPECT_EQ(display::utf8::length(comment()), 126u);
    EXPECT_EQ(comment(), many.substr(0, 63 * (1 + 3))) << "the first 126 characters";
    writeComment("再来");
    EXPECT_EQ(display::utf8::length(comment()), 126u) << "a full comment takes no more";
}

TEST_F(OrderReview, SubmitSendsTheReviewThenGoesBackToTheDetail) {
    open(noReview());
    // Different scores show whether each scale is sent under its own name.
    rateAll(5, 4, 3);
    writeComment("手法专业");
    http->on(api::comment_add).json({{"message", "1"}});
    submit();
    settle();
    const auto sent = http->last(api::comment_add);
    ASSERT_TRUE(sent);
    const std::pair<const char*, const char*> vars[] = {{"cId", "c1"},           {"tId", "t1"},   {"orderformId", "9"},
                                                        {"comment", "手法专业"}, {"credit", "5"}, {"major", "4"},
                                                        {"timeKeeping", "3"}};
    // Comparing the number of variables as well catches one that is sent in addition to those
    // listed.
    EXPECT_EQ(sent->vars.size(), std::size(vars));
    for (auto [k, v] : vars) EXPECT_EQ(sent->var(k), v) << k;
    EXPECT_EQ(toast(), ClientOrderRecordView::SUBMITTED_TEXT);
    // Checked before the transition has passed, while the page is still on display: after success
    // it must take neither a second submission nor a change.
    EXPECT_FALSE(canSubmit());
    EXPECT_TRUE(covered());
    passTransition();
    EXPECT_FALSE(page()) << "the page went back";
    ASSERT_TRUE(tab()->nav->find<ClientOrderDetView>());
    EXPECT_TRUE(tab()->nav->find<ClientOrderDetView>()->visible) << "the detail shows again";
}

TEST_F(OrderReview, ARefusedSubmitLeavesThePageEditable) {
    struct Case {
        const char* what;
        std::function<void(support::ScriptedHttp::Script&)> answer;
        // A refusal says the server's cause; a failure the network notice.
        std::string told;
    };
    const Case cases[] = {
        {"refused",
         [](auto& s) {
             s.json({{"message", "0"}});
         },
         ""},
        {"refused with a cause",
         [](auto& s) {
             s.json({{"message", "0"}, {"cause", "订单尚未完成"}});
         },
         "\r订单尚未完成"},
        {"network failure", [](auto& s) { s.fail(); }, MySprite::NET_FAIL_TEXT},
        {"HTTP 500", [](auto& s) { s.status(500); }, MySprite::NET_FAIL_TEXT},
    };
    // The page is opened and filled once for all cases, so each later submission also proves that
    // the entries survived the refusal before it.
    open(noReview());
    rateAll(2, 3, 4);
    writeComment("一般");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.answer(http->on(api::comment_add));
        submit();
        settle();
        advance(100);
        // A refusal without a cause leaves the notice text empty; a given cause is shown after a
        // carriage return.
        EXPECT_EQ(toast(), c.told);
        advance(AttView::HIDE_MS);
        ASSERT_TRUE(page());
        EXPECT_EQ(page()->mode(), Mode::editable);
        EXPECT_TRUE(canSubmit());
        EXPECT_FALSE(covered());
        EXPECT_EQ(marks(2), "xxx..");
        EXPECT_EQ(comment(), "一般");
    }
    EXPECT_EQ(http->requestsFor(api::comment_add).size(), std::size(cases)) << "each tap sent it again";
}

TEST_F(OrderReview, SubmitIgnoresTapsWhileItsRequestIsPending) {
    open(noReview());
    rateAll(1, 1, 1);
    writeComment("差");
    // The scripted answer is a refusal, because a success would close the page and leave no button
    // for the last tap.
    http->on(api::comment_add).json({{"message", "0"}}).hold();
    submit();
    submit();
    // The loading cover takes a finger's taps; one that gets past it (a second finger in the
    // same frame) meets the button's own guard.
    tapSubmitPastTheCover();
    tapSubmitPastTheCover();
    // Four taps, two through the stage and two directly on the button, must result in a single
    // request.
    EXPECT_EQ(http->requestsFor(api::comment_add).size(), 1u);
    http->release();
    settle();
    tapSubmitPastTheCover();
    EXPECT_EQ(http->requestsFor(api::comment_add).size(), 2u) << "once answered, a tap sends it again";
}

TEST_F(OrderReview, BackActsOnlyWhileTheOrdersTabShows) {
    open(noReview());
    // Leaves the review open in the orders tab while another tab shows, so that the back key has a
    // page it could wrongly close.
    shell()->selectTab(1);
    passTransition();
    back();
    passTransition();
    ASSERT_TRUE(page()) << "the back key belongs to the home tab now";
    shell()->selectTab(2);
    passTransition();
    // This time the page's own back button is used, with the orders tab showing again, and the
    // page must close.
    h().tap(std::string(PAGE) + "titleBar.backBtn");
    passTransition();
    EXPECT_FALSE(page());
    ASSERT_TRUE(tab()->nav->find<ClientOrderDetView>());
    EXPECT_TRUE(tab()->nav->find<ClientOrderDetView>()->visible);
    EXPECT_EQ(tab()->nav->find<ClientOrderDetView>()->x, 0) << "the detail slid back in";
}

} // namespace
