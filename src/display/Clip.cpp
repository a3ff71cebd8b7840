#include "display/Clip.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace display {

void Clip::setStates(std::vector<State> states) {
    if (states.empty()) states.emplace_back();
    removeChildren();
    states_ = std::move(states);
    current_ = 1;
    for (auto& c : states_[0]) addChild(c);
}

void Clip::gotoAndStop(int n) {
    int clamped = std::clamp(n, 1, totalStates());
    if (clamped != n)
        spdlog::warn("clip '{}': no state {} (has 1..{}), showing {}", debugPath(), n, totalStates(), clamped);
    if (clamped == current_) return;
    // Children added at run time belong to the state they were added in.
    states_[static_cast<size_t>(current_ - 1)] = children();
    removeChildren();
    current_ = clamped;
    for (auto& c : states_[static_cast<size_t>(current_ - 1)]) addChild(c);
}

} // namespace display
