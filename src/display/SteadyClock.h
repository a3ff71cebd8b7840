/*
 * Supplies milliseconds counted from the clock's own construction on a monotonic source, so
 * changes to the system's wall time don't move it.
 */
#pragma once

#include <chrono>
#include <cstdint>

#include "display/Clock.h"

namespace display {

/// Real time (the app).
class SteadyClock final : public Clock {
public:
    std::int64_t nowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace display
