#pragma once

#include <functional>
#include <memory>

#include "display/DisplayObject.h"
#include "display/EventDispatcher.h"

namespace app {

class MySprite;

/// The one horizontal swipe: a press on `area` starts it, the finger is measured in `space`'s
/// units, and the release reports a step: +1 when the finger went left by more than
/// Globe::LEFT_NUM (the next picture), -1 when it went right by more than -Globe::RIGHT_NUM,
/// 0 otherwise. With a `follower` the follower moves with the finger while it is down (the
/// banner); without one nothing moves until the page animates the step (the guide).
///
///     swipe_.attach(*this, picMc_, info_, [this](int step) { showBanner(pos_ + step); }, picMc_);
class SwipeTracker {
public:
    using OnStep = std::function<void(int step)>;

    /// Starts listening to presses on `area` for as long as `page` is live. `onPress` (may be
    /// empty) hears each press first; a press it refuses (returns false) starts no swipe.
    void attach(MySprite& page, const display::DisplayObjectPtr& area, const display::DisplayObjectPtr& space,
                OnStep onStep, display::DisplayObjectPtr follower = nullptr, std::function<bool()> onPress = {});
    /// True while a finger is down on the area.
    bool tracking() const { return release_.active(); }

private:
    void begin();
    void end();

    std::weak_ptr<display::DisplayObject> space_;
    std::weak_ptr<display::DisplayObject> follower_;
    OnStep onStep_;
    std::function<bool()> onPress_;
    double pressX_ = 0;
    double offset_ = 0;
    display::Subscription move_;
    display::Subscription release_;
};

} // namespace app
