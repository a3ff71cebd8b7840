/*
 * Animates position, alpha and scale of display objects towards target values. The static calls
 * reach the current event loop's tweener; add() records start values and targets, and update()
 * writes the blended values for the time it is given, then runs completions. A newer tween takes
 * over the properties it shares with older ones on the same object. Tweens that end are flagged
 * dead first and erased afterwards, so a flag set mid-update also reaches the snapshot being
 * walked.
 */
#include "display/Tween.h"

#include "display/DisplayObject.h"
#include "display/EventLoop.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace display {

namespace Ease {
double linear(double t) { return t; }
double cubicIn(double t) { return t * t * t; }
double cubicOut(double t) {
    double u = 1 - t;
    return 1 - u * u * u;
}
// Two cubic halves that meet at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
double cubicInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }
double quadOut(double t) { return 1 - (1 - t) * (1 - t); }
} // namespace Ease

namespace {
Tweener& currentTweener() {
    auto* loop = EventLoop::current();
    if (!loop) throw std::logic_error("Tweener: no event loop");
    return loop->tweener();
}

void apply(DisplayObject& o, const TweenProps& from, const TweenProps& to, double k) {
    auto mix = [k](double a, double b) { return a + (b - a) * k; };
    // `from` is filled in for all five properties by add(), so a property set in `to` has a start
    // value to read.
    if (to.x) o.x = mix(*from.x, *to.x);
    if (to.y) o.y = mix(*from.y, *to.y);
    if (to.alpha) o.alpha = mix(*from.alpha, *to.alpha);
    if (to.scaleX) o.scaleX = mix(*from.scaleX, *to.scaleX);
    if (to.scaleY) o.scaleY = mix(*from.scaleY, *to.scaleY);
}

bool empty(const TweenProps& p) { return !p.x && !p.y && !p.alpha && !p.scaleX && !p.scaleY; }
} // namespace

TweenId Tweener::to(DisplayObject* obj, double seconds, TweenProps props, EaseFn ease,
                    std::function<void()> onComplete) {
    return currentTweener().add(obj, seconds, props, ease, std::move(onComplete));
}

// Without an event loop this does nothing, whereas to() throws.
void Tweener::stop(DisplayObject* obj) {
    if (auto* loop = EventLoop::current()) loop->tweener().stopAll(obj);
}

bool Tweener::isTweening(const DisplayObject* obj) {
    auto* loop = EventLoop::current();
    return loop && loop->tweener().tweening(obj);
}

TweenId Tweener::add(DisplayObject* obj, double seconds, TweenProps props, EaseFn ease,
                     std::function<void()> onComplete) {
    if (!obj) throw std::invalid_argument("Tweener::to: null object");
    auto t = std::make_shared<Tween>();
    t->id = nextId_++;
    t->obj = obj->weak_from_this();
    // The tween keeps only a weak reference, so an object that no shared_ptr owns couldn't be
    // tracked.
    if (t->obj.expired()) throw std::invalid_argument("Tweener::to: the object must be held by a shared_ptr");
    // Used for comparing identity, not for reaching the object; update() goes through the weak
    // pointer.
    t->raw = obj;
    t->start = now_();
    // Rounded to whole milliseconds, 0.25 s being 250. Zero or negative durations become 0 and
    // finish at the next update.
    t->durationMs = std::max<std::int64_t>(0, std::llround(seconds * 1000));
    t->ease = ease ? ease : Ease::linear;
    t->to = props;
    t->from = {obj->x, obj->y, obj->alpha, obj->scaleX, obj->scaleY};
    t->onComplete = std::move(onComplete);
    // Take the properties over from older tweens of the same object.
    for (auto& old : tweens_) {
        if (old->dead || old->raw != obj) continue;
        if (props.x) old->to.x.reset();
        if (props.y) old->to.y.reset();
        if (props.alpha) old->to.alpha.reset();
        if (props.scaleX) old->to.scaleX.reset();
        if (props.scaleY) old->to.scaleY.reset();
        // An older tween with nothing left to move ends here without running its onComplete. One
        // that moved x and y lives on for y when the new tween takes only x.
        if (empty(old->to)) old->dead = true;
    }
    std::erase_if(tweens_, [](auto& x) { return x->dead; });
    tweens_.push_back(t);
    return t->id;
}

void Tweener::stopAll(const DisplayObject* obj) {
    for (auto& t : tweens_)
        if (t->raw == obj) t->dead = true;
    std::erase_if(tweens_, [](auto& x) { return x->dead; });
}

bool Tweener::cancel(TweenId id) {
    for (auto& t : tweens_)
        if (t->id == id && !t->dead) {
            t->dead = true;
            std::erase_if(tweens_, [](auto& x) { return x->dead; });
            return true;
        }
    return false;
}

bool Tweener::tweening(const DisplayObject* obj) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [obj](auto& t) { return !t->dead && t->raw == obj; });
}

// Earliest end time among live tweens, possibly already past, or nothing when there are none.
std::optional<std::int64_t> Tweener::nextEnd() const {
    std::optional<std::int64_t> out;
    for (auto& t : tweens_)
        if (!t->dead) out = std::min(out.value_or(t->start + t->durationMs), t->start + t->durationMs);
    return out;
}

void Tweener::update(std::int64_t nowMs) {
    // Work on a snapshot: completions may add or stop tweens while we go.
    auto snapshot = tweens_;
    std::vector<std::shared_ptr<Tween>> finished;
    for (auto& t : snapshot) {
        if (t->dead) continue;
        auto obj = t->obj.lock();
        if (!obj) {
            t->dead = true;
            continue;
        }
        // The zero case avoids dividing by zero, and the clamp holds a late update at the end
        // value.
        double k = t->durationMs == 0 ? 1.0 : std::clamp(double(nowMs - t->start) / double(t->durationMs), 0.0, 1.0);
        // The last step uses exactly 1.0 instead of the ease's result, so the object lands on its
        // target.
        apply(*obj, t->from, t->to, k >= 1.0 ? 1.0 : t->ease(k));
        if (k >= 1.0) {
            t->dead = true;
            finished.push_back(t);
        }
    }
    // Finished tweens leave the list before completions run, so a callback may start a new tween
    // on the same object. Stopping another tween that finished in this same update no longer holds
    // back its callback.
    std::erase_if(tweens_, [](auto& x) { return x->dead; });
    for (auto& t : finished) {
        if (!t->onComplete) continue;
        if (guard_)
            guard_(t->onComplete);
        else
            t->onComplete();
    }
}

} // namespace display
