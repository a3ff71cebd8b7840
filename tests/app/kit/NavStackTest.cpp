// The navigation stack as tabs use it: pages pushed over each other, the back key leaving the
// top one, a flow closed once it ended, and pages that leave by themselves.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/AllPages.h"
#include "app/client/ClientTab.h"
#include "app/kit/NavStack.h"

using namespace app;

namespace {

// A plain page for the stack to hold. tabBar is the one trait that varies, and it lets the tests
// see which kind of page came to the top.
class Page : public MySprite {
public:
    explicit Page(std::string n, bool bar = true) {
        name = std::move(n);
        tabBar = bar;
        clientBol = false;
    }
    void clearFnOver() override { removeSelf(); }
};

/// A container as the shell's tabs are: the root page on it from the start.
class Tab : public MySprite {
public:
    // The stack is made with the container and onTop is set here, before init hands over the root.
    // Each report is noted as the page's name, with "+bar" added if the page has tabBar set, so a
    // page b without it reads "b".
    Tab() : nav(NavStack::make(*this)) {
        inNum = 0;
        backable = false;
        clientBol = false;
        nav->onTop = [this](MySprite& top) { tops.push_back(top.name + (top.tabBar ? "+bar" : "")); };
    }
    void init() override {
        first = std::make_shared<Page>("first");
        addChild(first);
        nav->setRoot(first);
    }
    std::shared_ptr<NavStack> nav;
    std::shared_ptr<Page> first;
    std::vector<std::string> tops;
};

class NavStackTest : public apptest::AppFixture {
protected:
    void SetUp() override {
        startApp();
        tab = std::make_shared<Tab>();
        AllPages::addPage(tab);
        settle();
    }
    // Waits out the transition, so the next step of a test starts from a stack at rest.
    std::shared_ptr<Page> push(const std::string& n, bool bar = true) {
        auto p = tab->nav->push(std::make_shared<Page>(n, bar));
        passTransition();
        return p;
    }
    /// The live pages bottom to top, and which of them show.
    std::string pages() const {
        // Walks down from the top page and puts each name in front of the text so far, which makes
        // it read bottom to top. With a pushed over the root it gives "first(hidden) a".
        std::string out;
        for (auto* p = tab->nav->topPage().get(); p; p = tab->nav->below(*p).get())
            out = p->name + (p->visible ? "" : "(hidden)") + (out.empty() ? "" : " ") + out;
        return out;
    }
    std::shared_ptr<Tab> tab;
};

} // namespace

TEST_F(NavStackTest, PushHidesTheTopAndTheBackKeyShowsItAgain) {
    auto a = push("a");
    auto b = push("b", false);
    EXPECT_EQ(pages(), "first(hidden) a(hidden) b");
    EXPECT_EQ(tab->nav->top<Page>(), b);
    // The flow starts at the first page above the root, so this is a and not the top page b.
    EXPECT_EQ(tab->nav->flowStart(), a);
    EXPECT_EQ(a->stack(), tab->nav);

    back(); // the hardware key reaches only the top page, whose default leaves it
    passTransition();
    EXPECT_EQ(pages(), "first(hidden) a");
    EXPECT_TRUE(b->hasLeft());
    EXPECT_EQ(b->parent(), nullptr) << "the page that left is off the container";

    back();
    passTransition();
    back(); // the root stays
    passTransition();
    EXPECT_EQ(pages(), "first");
    // Setting the root reports nothing, and neither does the last back, which finds only the root.
    // The four entries are the two pushes and the two pages uncovered again.
    EXPECT_EQ(tab->tops, (std::vector<std::string>{"a+bar", "b", "a+bar", "first+bar"}));
}

TEST_F(NavStackTest, ABackOnAPageBelowTheTopOrWhileTheContainerIsHiddenDoesNothing) {
    auto a = push("a");
    push("b");
    // Here a is covered by b, so a back asked for in its name is ignored and both pages stay.
    tab->nav->back(*a);
    EXPECT_EQ(pages(), "first(hidden) a(hidden) b");

    tab->visible = false; // another tab shows
    back();
    passTransition();
    EXPECT_EQ(tab->nav->size(), 3u);
    tab->visible = true;
    back();
    passTransition();
    EXPECT_EQ(pages(), "first(hidden) a");
}

TEST_F(NavStackTest, ClosingAFlowLeavesOnlyTheRootAndThePageThatEndedIt) {
    auto a = push("a");
    auto b = push("b");
    auto saved = push("saved");
    // Closes from a upward but spares the saved page, which then lies directly on the root.
    tab->nav->closeFlow(*a, saved.get());
    passTransition();
    EXPECT_EQ(pages(), "first(hidden) saved");
    EXPECT_TRUE(a->hasLeft() && b->hasLeft());
    EXPECT_EQ(a->outNum, 2u) << "the passed pages slide out to the left";

    back();
    passTransition();
    EXPECT_EQ(pages(), "first") << "back from the saved page reaches the root";

    push("c");
    push("d");
    // With no page to spare, everything above the root goes, which leaves a size of 1.
    tab->nav->closeAbove();
    passTransition();
    EXPECT_EQ(tab->nav->size(), 1u);
}

TEST_F(NavStackTest, APageThatLeavesByItselfDropsOutAndFindSeesOnlyLivePages) {
    auto a = push("a");
    auto b = push("b");
    // The page is told to leave directly, without a call to the stack, which still has to drop it.
    // The search then gives a and not the root, though both are of type Page, so the upper one
    // wins.
    b->clearFn();
    passTransition();
    EXPECT_EQ(tab->nav->topPage(), a);
    EXPECT_EQ(tab->nav->find<Page>(), a);
    EXPECT_EQ(tab->nav->host<Tab>(), tab.get());
    EXPECT_EQ(tab->nav->host<ClientTab>(), nullptr);
}

TEST_F(NavStackTest, AnswersBackOnlyForTheTopPageAboveTheRootWhileTheContainerShows) {
    // Three conditions are tried one at a time: the page isn't the root, it is on top, and the
    // container is visible.
    EXPECT_FALSE(tab->nav->answersBack(*tab->first)) << "the root never leaves";
    auto a = push("a");
    auto b = push("b");
    EXPECT_FALSE(tab->nav->answersBack(*a));
    EXPECT_TRUE(tab->nav->answersBack(*b));
    tab->visible = false;
    EXPECT_FALSE(tab->nav->answersBack(*b));
}

TEST_F(NavStackTest, LeaveTakesAPageOffWhereverItStandsEvenWhileTheContainerIsHidden) {
    auto a = push("a");
    auto b = push("b", false);
    auto c = push("c");
    // Unlike back, leave works while the container is hidden. It names its page, so it can also
    // take b out from beneath c.
    tab->visible = false; // a save came back while another tab showed
    tab->nav->leave(*b);
    passTransition();
    EXPECT_TRUE(b->hasLeft());
    EXPECT_EQ(pages(), "first(hidden) a(hidden) c") << "a page beneath leaves without showing anything";
    tab->nav->leave(*c);
    passTransition();
    EXPECT_EQ(pages(), "first(hidden) a") << "the top one leaves and the one below shows";
    tab->nav->leave(*tab->first);
    // The two left are the root and a.
    EXPECT_EQ(tab->nav->size(), 2u) << "the root stays";
    EXPECT_EQ(tab->tops.back(), "a+bar");
}
