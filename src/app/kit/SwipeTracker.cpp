/*
 * Turns a press, an optional drag and the release into one step of +1, 0 or -1. attach stores the
 * callbacks and listens for presses, begin notes where the finger went down and opens the stage
 * subscriptions, and end closes them and reports the step. The release subscription doubles as the
 * mark that a swipe is under way.
 */
#include "app/kit/SwipeTracker.h"

#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/kit/MySprite.h"
#include "display/Stage.h"
#include "display/Tween.h"

namespace app {

void SwipeTracker::attach(MySprite& page, const display::DisplayObjectPtr& area, const display::DisplayObjectPtr& space,
                          OnStep onStep, display::DisplayObjectPtr follower, std::function<bool()> onPress) {
    space_ = space;
    follower_ = follower;
    onStep_ = std::move(onStep);
    onPress_ = std::move(onPress);
    page.listenOn(*area, display::EventType::press, [this](display::Event&) { begin(); });
}

void SwipeTracker::begin() {
    auto* stage = services().stage;
    auto space = space_.lock();
    // A second press during a swipe is ignored, so pressX_ stays that of the first.
    if (!stage || !space || release_.active()) return;
    if (onPress_ && !onPress_()) return;
    pressX_ = space->mouseX();
    if (auto f = follower_.lock()) {
        // A press stops a running slide where it is, and the follower keeps its distance from the finger.
        display::Tweener::stop(f.get());
        offset_ = f->x - pressX_;
        move_ = stage->listen(display::EventType::move, [this](display::Event&) {
            auto f = follower_.lock();
            auto s = space_.lock();
            if (f && s) f->x = s->mouseX() + offset_;
        });
    }
    release_ = stage->listen(display::EventType::release, [this](display::Event&) { end(); });
}

void SwipeTracker::end() {
    move_.reset();
    release_.reset();
    auto space = space_.lock();
    if (!space) return;
    // Pressed at 300 and released at 180 gives 120, a move to the left.
    const double d = pressX_ - space->mouseX();
    const int step = d > Globe::LEFT_NUM ? 1 : d < Globe::RIGHT_NUM ? -1 : 0;
    if (onStep_) onStep_(step);
}

} // namespace app
