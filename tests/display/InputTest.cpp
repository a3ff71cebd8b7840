/*
 * Feeds pointer, key, text and soft keyboard input into a display stage and checks which object is
 * hit, who hears the events and where the focus ends up. Most tests build a fresh Scene, whose
 * listener on the stage records the target of each tap that bubbles up to it. Pointer positions
 * are stage pixels, while the objects lie under a root scaled by 2, so a design height of 150 is
 * pressed at 300. The frame around the keyboard's control is checked after an explicit call to
 * place it, once the scene has changed.
 */
#include "display/Display.h"
#include "display/PointerEvent.h"
#include "display/SoftKeyboardEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace display;

namespace {

// The rectangle starts at the shape's own origin and x and y move the whole shape, so its local
// coordinates begin at 0 wherever it stands.
std::shared_ptr<Shape> box(std::string name, double x, double y, double w, double h) {
    auto s = std::make_shared<Shape>();
    s->name = std::move(name);
    s->x = x;
    s->y = y;
    s->items.push_back(ShapeItem::rect({0, 0, w, h}, 0xFFFFFFFF));
    return s;
}

// A 200 x 400 stage, scaled by 2 like a phone: a list `info` under a mask `maskMc` (design
// 0..100 tall), with rows that take taps as a whole, a button `btn`, and a hidden `cover`.
struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(200, 400);
    // Members are initialised in the order they are declared, so stage must stay above root, which
    // is added to it here.
    std::shared_ptr<Sprite> root = stage->addChild(std::make_shared<Sprite>());
    std::shared_ptr<Sprite> info = std::make_shared<Sprite>();
    std::shared_ptr<Shape> mask = box("maskMc", 0, 0, 100, 100);
    std::shared_ptr<Shape> btn = box("btn", 0, 150, 100, 40);
    std::shared_ptr<Shape> cover = box("cover", 0, 0, 100, 200);
    std::vector<std::string> taps;

    Scene() {
        root->name = "root";
        root->scaleX = root->scaleY = 2;
        info->name = "info";
        root->addChild(mask);
        root->addChild(info);
        info->setMask(mask);
        // The rows start at 0, 40, 80 and 120. Under a mask 100 tall, row2 shows only its upper
        // half and row3 nothing.
        for (int i = 0; i < 4; ++i) {
            auto row = info->addChild(std::make_shared<Sprite>());
            row->name = "row" + std::to_string(i);
            // With this off, a press on bg or icon counts as a press on the row, so the tests see
            // row names only.
            row->mouseChildren = false;
            row->y = i * 40;
            row->addChild(box("bg", 0, 0, 100, 40));
            row->addChild(box("icon", 10, 10, 20, 20));
        }
        root->addChild(btn);
        cover->visible = false;
        // The cover is added last and so lies above everything else once it is made visible.
        root->addChild(cover);
        // The listener captures this, so a Scene must stay where it was built and not be copied or
        // moved.
        stage->addListener(EventType::tap, [this](Event& e) { taps.push_back(e.target->name); });
    }
    void click(double x1, double y1, double x2, double y2) {
        stage->pointerDown(x1, y1);
        stage->pointerUp(x2, y2);
    }
};

} // namespace

TEST(Input, TapNeedsPressAndReleaseOnTheSameTarget) {
    struct Case {
        double x1, y1, x2, y2;
        std::vector<std::string> taps;
        const char* why;
    };
    // Halve the pixels to get design units: (20, 320) is (10, 160) and (180, 370) is (90, 185),
    // both inside btn, which spans 150 to 190. (30, 250) is (15, 125), inside row3 but below the
    // mask's edge at 100.
    const Case cases[] = {
        {20, 320, 180, 370, {"btn"}, "anywhere inside the button"},
        {20, 320, 20, 20, {}, "released over a row"},
        {30, 30, 150, 60, {"row0"}, "row parts belong to the row (mouseChildren false)"},
        {30, 30, 30, 100, {}, "press on row0, release on row1"},
        {30, 130, 30, 130, {"row1"}, "second row"},
        {30, 250, 30, 250, {"stage"}, "row3 lies outside the mask: the hit falls through to the stage"},
        {195, 395, 195, 395, {"stage"}, "nothing there: the stage itself"},
    };
    for (auto& c : cases) {
        // A new scene for each case keeps taps from one out of the next one's list.
        Scene s;
        s.click(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(s.taps, c.taps) << c.why;
    }
}

TEST(Input, HiddenAndDisabledObjectsLetHitsThrough) {
    Scene s;
    EXPECT_EQ(s.stage->hitTest(20, 320), s.btn.get());
    s.cover->visible = true; // the loading cover takes every tap while shown
    EXPECT_EQ(s.stage->hitTest(20, 320), s.cover.get());
    s.cover->mouseEnabled = false;
    EXPECT_EQ(s.stage->hitTest(20, 320), s.btn.get());
    s.btn->visible = false;
    // hitTest itself answers null on empty ground; it is the tap that then goes to the stage, as
    // the cases above show.
    EXPECT_EQ(s.stage->hitTest(20, 320), nullptr);
    s.root->visible = false;
    // The cover takes hits again, so only the hidden root can explain the null below.
    s.cover->mouseEnabled = true;
    EXPECT_EQ(s.stage->hitTest(20, 20), nullptr) << "a hidden ancestor hides everything below it";
}

TEST(Input, PressAndReleaseBubbleAndStageListenersHearEachOnce) {
    Scene s;
    std::vector<std::string> log;
    s.stage->addListener(EventType::press, [&](Event& e) { log.push_back("stage press " + e.target->name); });
    s.stage->addListener(EventType::move, [&](Event&) { log.push_back("stage move"); });
    s.stage->addListener(EventType::release, [&](Event& e) { log.push_back("stage release " + e.target->name); });
    s.info->addListener(EventType::press, [&](Event& e) {
        // globalToLocal undoes the root's scale: pixel 90 becomes 45, and info itself stands at 0.
        auto local = s.info->globalToLocal(static_cast<PointerEvent&>(e).stagePos());
        log.push_back("info press at " + std::to_string(int(local.y)));
    });
    s.stage->pointerDown(30, 90);
    s.stage->pointerMove(30, 95);
    s.stage->pointerMove(199, 399); // off every object: still heard on the stage
    s.stage->pointerUp(199, 399);
    s.stage->pointerMove(10, 10); // pointer up: no move events
    // The press reaches info before the stage, since it bubbles upwards from row1. The release
    // names the stage because nothing lies under (199, 399), and with two different targets there
    // is no tap.
    EXPECT_EQ(log, (std::vector<std::string>{"info press at 45", "stage press row1", "stage move", "stage move",
                                             "stage release stage"}));
    EXPECT_TRUE(s.taps.empty());
}

TEST(Input, PressingAnInputFieldFocusesItAndPressingElsewhereTakesFocusAway) {
    Scene s;
    auto field = s.root->addChild(std::make_shared<TextField>(TextKind::Input, 100, 30));
    // Design 100 with a height of 30 covers pixels 200 to 260, so the click at 210 lands in the
    // field.
    field->y = 100;
    field->setText("12");
    std::vector<std::string> log;
    field->addListener(EventType::focusIn, [&](Event&) { log.push_back("in"); });
    field->addListener(EventType::focusOut, [&](Event&) { log.push_back("out"); });
    s.click(10, 210, 10, 210);
    EXPECT_EQ(s.stage->focus(), field.get());
    // The caret stands behind both characters, so the typed 3 is appended.
    EXPECT_EQ(field->caret(), 2);
    s.stage->textInput("3");
    EXPECT_EQ(field->text(), "123");
    s.click(20, 320, 20, 320); // the button
    EXPECT_EQ(s.stage->focus(), nullptr);
    s.stage->setFocus(field.get());
    s.root->removeChild(field); // a field leaving the stage gives up the focus
    EXPECT_EQ(s.stage->focus(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"in", "out", "in", "out"}));
}

TEST(Input, BackKeyAndSoftKeyboardReachTheirListeners) {
    Stage stage(100, 100);
    int backs = 0;
    stage.onBackKey = [&] { ++backs; };
    // Neither event reports -1, so the value shows whether the open listener ran at all.
    double height = -1;
    stage.addListener(EventType::keyboardOpen, [&](Event& e) { height = static_cast<SoftKeyboardEvent&>(e).height; });
    stage.addListener(EventType::keyboardClose, [&](Event& e) { height = static_cast<SoftKeyboardEvent&>(e).height; });
    stage.backKey();
    EXPECT_EQ(backs, 1);
    stage.softKeyboard(true, 620);
    EXPECT_EQ(height, 620);
    EXPECT_TRUE(stage.keyboardOpen());
    stage.softKeyboard(false);
    EXPECT_EQ(height, 0);
}

TEST(Input, TheKeyboardFrameFollowsItsControlAndHidesWhileItIsOutOfView) {
    Scene s;
    s.stage->keyDown(Key::Tab);
    ASSERT_EQ(s.stage->keyFocus(), s.info->getChildByName("row0").get());
    // The mark is a child of the stage and not of the scaled root, so its box is in stage pixels.
    auto mark = s.stage->getChildByName("keyFocusMark");
    ASSERT_TRUE(mark);
    auto frame = [&]() -> std::optional<Rect> {
        auto shape = std::dynamic_pointer_cast<Shape>(mark);
        if (!mark->visible || shape->items.size() != 1) return std::nullopt;
        return shape->items.front().box;
    };
    // The rows are 200 x 80 pixels, framed 3 pixels outside what shows of them.
    const Rect whole{-3, -3, 206, 86};
    // The steps share one scene and build on each other: row0 keeps x at 10 from the fifth step
    // on. At y -20 the mask shows 20 design units, 40 pixels, and with 3 on each side the frame is
    // 46 tall. At x 10 the row is cut at the mask's 100, so pixels 20 to 200 give a frame from 17,
    // 186 wide.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::optional<Rect> frame;
    } steps[] = {
        {"as Tab placed it", [] {}, whole},
        {"scrolled up half its height: the part in the mask", [&] { s.info->y = -20; }, Rect{-3, -3, 206, 46}},
        {"scrolled out of the mask", [&] { s.info->y = -50; }, std::nullopt},
        {"scrolled back", [&] { s.info->y = 0; }, whole},
        {"moved across (past the mask's right edge)", [&] { s.info->getChildByName("row0")->x = 10; },
         Rect{17, -3, 186, 86}},
        {"under a cover", [&] { s.cover->visible = true; }, std::nullopt},
        {"the cover gone", [&] { s.cover->visible = false; }, Rect{17, -3, 186, 86}},
        {"its page hidden", [&] { s.root->visible = false; }, std::nullopt},
        {"its page shown", [&] { s.root->visible = true; }, Rect{17, -3, 186, 86}},
        {"its page sliding off the stage", [&] { s.root->x = 200; }, std::nullopt},
    };
    for (const auto& step : steps) {
        step.change();
        s.stage->placeKeyFocusMark();
        EXPECT_EQ(frame().has_value(), step.frame.has_value()) << step.what;
        if (frame() && step.frame) {
            EXPECT_EQ(frame()->x, step.frame->x) << step.what;
            EXPECT_EQ(frame()->y, step.frame->y) << step.what;
            EXPECT_EQ(frame()->width, step.frame->width) << step.what;
            EXPECT_EQ(frame()->height, step.frame->height) << step.what;
        }
        // Losing the frame must not lose the focus, or scrolling a control away and back would
        // drop the keyboard's place.
        EXPECT_EQ(s.stage->keyFocus(), s.info->getChildByName("row0").get()) << step.what << ": it keeps the keyboard";
    }
    // Out of view, Enter taps nothing (a tap at its place would reach what shows there).
    s.stage->keyDown(Key::Enter);
    EXPECT_TRUE(s.taps.empty());

    // Its page leaves the stage: the keyboard goes with it, and it is not framed when it comes back.
    s.root->x = 0;
    s.stage->removeChild(s.root);
    s.stage->placeKeyFocusMark();
    EXPECT_FALSE(mark->visible);
    // Leaving the stage is different from being out of view: here the focus is really given up, so
    // adding the page again brings back no frame.
    EXPECT_EQ(s.stage->keyFocus(), nullptr);
    s.stage->addChild(s.root);
    s.stage->placeKeyFocusMark();
    EXPECT_FALSE(mark->visible);
}
