#pragma once

#include "display/Sprite.h"

#include <vector>

namespace display {

/// A multi-state clip: each state is its own set of children, numbered from 1. Only the current
/// state's children are on the child list, so `find` and hits see just them.
///
///     heart->gotoAndStop(2); // filled
class Clip : public Sprite {
public:
    static constexpr const char* staticTypeName = "Clip";
    const char* typeName() const override { return staticTypeName; }

    using State = std::vector<std::shared_ptr<DisplayObject>>;

    /// Replaces all states and shows state 1.
    void setStates(std::vector<State> states);
    int totalStates() const { return static_cast<int>(states_.size()); }
    int currentState() const { return current_; }
    /// Shows state `n`. Out-of-range numbers are clamped to 1..totalStates (and logged), the
    /// way a playhead stops at the first or last frame.
    void gotoAndStop(int n);

private:
    std::vector<State> states_{State{}};
    int current_ = 1;
};

using ClipPtr = std::shared_ptr<Clip>;

} // namespace display
