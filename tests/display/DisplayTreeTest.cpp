/*
 * Builds small display trees by hand and checks their geometry, lookup, parenting and event
 * delivery. Most trees are plain sprites, with a stage only where joining or leaving it matters.
 * Listeners append to local logs, and the order of the entries is what the event tests compare.
 */
#include "display/Display.h"

#include <gtest/gtest.h>

using namespace display;

namespace {
// The rectangle starts at the shape's own origin, so x and y alone decide where it sits in its
// parent.
std::shared_ptr<Shape> box(std::string name, double x, double y, double w, double h) {
    auto s = std::make_shared<Shape>();
    s->name = std::move(name);
    s->x = x;
    s->y = y;
    s->items.push_back(ShapeItem::rect({0, 0, w, h}, 0xFFFFFFFF));
    return s;
}
} // namespace

TEST(DisplayTree, ContainerSizeIsTheExtentOfVisibleChildrenSoRowsStack) {
    auto info = std::make_shared<Sprite>();
    EXPECT_EQ(info->height(), 0);
    // The height is read before the new row joins, so each row lands below the last: y = 0, 100,
    // 200.
    for (int i = 0; i < 3; ++i) info->addChild(box("row" + std::to_string(i), 0, info->height(), 600, 100));
    EXPECT_EQ(info->height(), 300);
    EXPECT_EQ(info->childAt(2)->y, 200);
    info->find("row2")->visible = false;
    EXPECT_EQ(info->height(), 200);
    // An object's size includes its own scale: 200 * 0.5 = 100.
    info->scaleY = 0.5;
    EXPECT_EQ(info->height(), 100);
    // The object's own position must not count towards its width. Only row1's shift does: 20 + 600
    // = 620.
    info->x = 10;
    info->find("row1")->x = 20;
    EXPECT_EQ(info->width(), 620); // 0..620 in its own space, unscaled on x
}

TEST(DisplayTree, DottedPathsAndTypedLookup) {
    auto page = std::make_shared<Sprite>();
    page->symbol = "LoginPage";
    auto bar = page->addChild(std::make_shared<Sprite>());
    bar->name = "titleBar";
    auto title = bar->addChild(std::make_shared<TextField>());
    title->name = "titleTxt";
    bar->addChild(box("backBtn", 0, 0, 88, 88));

    EXPECT_EQ(page->find("titleBar.titleTxt"), title);
    EXPECT_EQ(page->child<TextField>("titleBar.titleTxt"), title);
    // The path is right but the type is wrong, which gives null here and a LookupError from child.
    EXPECT_EQ(page->childOrNull<TextField>("titleBar.backBtn"), nullptr);
    EXPECT_EQ(page->find("titleBar.nope"), nullptr);
    EXPECT_EQ(page->find("titleTxt"), nullptr); // paths start at direct children

    try {
        // The message has to name the symbol searched, the full path, the wanted type and the
        // children present at the level where the search failed, in the order they were added.
        page->child<TextField>("titleBar.titleTx");
        FAIL();
    } catch (const LookupError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("LoginPage"), std::string::npos) << m;
        EXPECT_NE(m.find("titleBar.titleTx"), std::string::npos) << m;
        EXPECT_NE(m.find("TextField"), std::string::npos) << m;
        EXPECT_NE(m.find("titleTxt, backBtn"), std::string::npos) << m;
    }
    try {
        // An object of the wrong type gets its own message, distinct from a name that is not
        // found.
        page->child<TextField>("titleBar.backBtn");
        FAIL();
    } catch (const LookupError& e) {
        EXPECT_NE(std::string(e.what()).find("is a Shape, expected TextField"), std::string::npos) << e.what();
    }
}

TEST(DisplayTree, ReparentingAndStageEvents) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Shape>();
    std::vector<std::string> log;
    leaf->addListener(EventType::addedToStage, [&](Event&) { log.push_back("added"); });
    // Records whether the stage can still be reached while the event is delivered; listeners may
    // rely on it being there.
    leaf->addListener(EventType::removedFromStage,
                      [&](Event&) { log.push_back(leaf->stage() ? "removed(on stage)" : "removed(off)"); });
    a->addChild(leaf);
    EXPECT_TRUE(log.empty()); // not on a stage yet
    // Adding a parent tells its descendants too, so leaf hears "added" here without being touched
    // itself.
    stage->addChild(a);
    stage->addChild(b);
    // A move between two parents on the same stage still counts as leaving and joining, so it logs
    // a removal and then an addition.
    b->addChild(leaf); // moves: leaves a, stays on stage
    EXPECT_EQ(a->numChildren(), 0);
    EXPECT_EQ(leaf->parent(), b.get());
    // Removing b takes leaf off the stage with it and gives the fourth log entry.
    stage->removeChild(b);
    EXPECT_EQ((std::vector<std::string>{"added", "removed(on stage)", "added", "removed(on stage)"}), log);
    EXPECT_THROW(b->addChildAt(b, 0), std::invalid_argument);
    EXPECT_THROW(a->addChild(stage), std::invalid_argument) << "an ancestor cannot become a child";
}

TEST(DisplayTree, ClipShowsOneStateAtATime) {
    auto clip = std::make_shared<Clip>();
    std::vector<Clip::State> states;
    for (int n = 1; n <= 3; ++n) {
        Clip::State s;
        // State n holds n buttons, so the child count tells which state is showing. Names repeat
        // between states, but each state has its own objects.
        for (int i = 0; i < n; ++i) s.push_back(box("btn" + std::to_string(i + 1), i * 100, 0, 80, 80));
        states.push_back(s);
    }
    // Setting the states shows the first one at once; state numbers start at 1.
    clip->setStates(states);
    EXPECT_EQ(clip->totalStates(), 3);
    EXPECT_EQ(clip->currentState(), 1);
    EXPECT_EQ(clip->numChildren(), 1);
    clip->gotoAndStop(3);
    EXPECT_EQ(clip->numChildren(), 3);
    EXPECT_NE(clip->find("btn3"), nullptr);
    // The third button starts at 200 and is 80 wide, giving 280.
    EXPECT_EQ(clip->width(), 280);
    clip->gotoAndStop(2);
    EXPECT_EQ(clip->find("btn3"), nullptr);
    clip->gotoAndStop(9); // clamped to the last state
    EXPECT_EQ(clip->currentState(), 3);
    // Numbers below the range are clamped as well, to state 1.
    clip->gotoAndStop(0);
    EXPECT_EQ(clip->currentState(), 1);
}

TEST(DisplayTree, ListenersAddedOrRemovedDuringDeliveryFollowRegistrationRules) {
    auto root = std::make_shared<Sprite>();
    std::vector<int> heard;
    // Declared before the first listener because that listener captures it by reference; the id is
    // filled in only when the second listener is registered.
    ListenerId second = 0;
    root->addListener("ping", [&](Event&) {
        heard.push_back(1);
        root->unlisten(second);                                         // removed: not called any more
        root->addListener("ping", [&](Event&) { heard.push_back(3); }); // added: not this time
    });
    second = root->addListener("ping", [&](Event&) { heard.push_back(2); });
    Event e("ping");
    root->dispatchEvent(e);
    EXPECT_EQ(heard, (std::vector<int>{1}));
    heard.clear();
    // The listener added in the first round is heard now. The one added in this round waits, so 3
    // appears once, and unlistening the same id a second time does no harm.
    root->dispatchEvent(e);
    EXPECT_EQ(heard, (std::vector<int>{1, 3}));
}

TEST(DisplayTree, AListenerMayDestroyItsOwnObject) {
    auto holder = std::make_shared<Sprite>();
    auto child = holder->addChild(std::make_shared<Sprite>());
    std::weak_ptr<Sprite> weak = child;
    bool parentHeard = false;
    holder->addListener("bye", [&](Event&) { parentHeard = true; });
    child->addListener("bye", [&](Event&) {
        // The holder's reference and the local one must both go, or `weak` would never expire.
        holder->removeChildren();
        child.reset();
    });
    Event e("bye", true);
    // lock() makes a temporary owner that lasts to the end of this statement, so expiry is checked
    // on the next line.
    weak.lock()->dispatchEvent(e);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(parentHeard) << "bubbling goes on along the path taken at the start";
}
