#pragma once

#include <string>

namespace platform {

/// Facts about the device the app runs on.
class Device {
public:
    virtual ~Device() = default;
    /// The operating system's name as the platform reports it ("Linux", "iOS", "Android").
    virtual std::string osName() const = 0;
};

} // namespace platform
