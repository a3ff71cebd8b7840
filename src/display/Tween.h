#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace display {

class DisplayObject;

/// Easing curves: progress 0..1 in, eased progress out.
namespace Ease {
double linear(double t);
double cubicIn(double t);
double cubicOut(double t);
double cubicInOut(double t);
double quadOut(double t);
} // namespace Ease
using EaseFn = double (*)(double);

/// End values of a tween; unset properties do not move.
struct TweenProps {
    std::optional<double> x = std::nullopt;
    std::optional<double> y = std::nullopt;
    std::optional<double> alpha = std::nullopt;
    std::optional<double> scaleX = std::nullopt;
    std::optional<double> scaleY = std::nullopt;
};

using TweenId = std::uint64_t;

/// Owns the running tweens of one event loop and moves them on its ticks. Start values are
/// read when the tween is made; a new tween of a property takes it over from any older tween
/// of the same object (the older one keeps its other properties, or ends silently).
///
///     Tweener::to(page, 0.5, {.x = 0}, Ease::cubicOut, [this] { showPage(); });
///     Tweener::stop(page); // stays where it is, no completion
///
/// Completion callbacks run after every tween of the tick has been moved; they may start or
/// stop tweens (of any object) freely.
class Tweener {
public:
    /// Starts a tween on the current event loop's tweener (EventLoop::current()).
    static TweenId to(DisplayObject* obj, double seconds, TweenProps props, EaseFn ease = Ease::cubicOut,
                      std::function<void()> onComplete = {});
    /// Stops every tween of `obj` where it is; their completions do not run.
    static void stop(DisplayObject* obj);
    static bool isTweening(const DisplayObject* obj);

    using Guard = std::function<void(const std::function<void()>&)>;
    /// `now` gives the time for new tweens; `guard` runs each completion (the loop catches and
    /// logs what a completion throws, so one bad callback does not stop the others).
    explicit Tweener(std::function<std::int64_t()> now, Guard guard = {})
        : now_(std::move(now)), guard_(std::move(guard)) {}

    TweenId add(DisplayObject* obj, double seconds, TweenProps props, EaseFn ease, std::function<void()> onComplete);
    void stopAll(const DisplayObject* obj);
    bool cancel(TweenId id);
    bool tweening(const DisplayObject* obj) const;
    bool active() const { return !tweens_.empty(); }
    /// Earliest end time among running tweens (so a manual clock can land on it exactly).
    std::optional<std::int64_t> nextEnd() const;
    /// Moves every tween to time `nowMs`; finished tweens end with their values exact.
    void update(std::int64_t nowMs);

private:
    struct Tween {
        TweenId id;
        std::weak_ptr<DisplayObject> obj;
        const DisplayObject* raw;
        std::int64_t start;
        std::int64_t durationMs;
        EaseFn ease;
        TweenProps from, to;
        std::function<void()> onComplete;
        bool dead = false;
    };
    std::function<std::int64_t()> now_;
    Guard guard_;
    std::vector<std::shared_ptr<Tween>> tweens_;
    TweenId nextId_ = 1;
};

} // namespace display
