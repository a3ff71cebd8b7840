#pragma once

#include "platform/Device.h"

#include <string>

namespace platform {

/// The desktop: the kernel's name from uname ("Linux").
class DesktopDevice final : public Device {
public:
    std::string osName() const override;
};

} // namespace platform
