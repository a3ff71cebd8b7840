#pragma once

#include <cstdint>

#include "display/Clock.h"

namespace display {

/// Time that moves only when told (tests, headless runs). EventLoop::advance moves it.
class ManualClock final : public Clock {
public:
    std::int64_t nowMs() const override { return now_; }
    void set(std::int64_t ms) { now_ = ms; }
    void advance(std::int64_t ms) { now_ += ms; }

private:
    std::int64_t now_ = 0;
};

} // namespace display
