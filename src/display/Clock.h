#pragma once

#include <cstdint>

namespace display {

/// Milliseconds since some start; only differences matter.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
};

} // namespace display
