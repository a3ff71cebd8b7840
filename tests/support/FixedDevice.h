#pragma once

#include <string>

#include "platform/Device.h"

namespace support {

/// A device with a given name; for tests.
class FixedDevice final : public platform::Device {
public:
    explicit FixedDevice(std::string name) : name_(std::move(name)) {}
    std::string osName() const override { return name_; }

private:
    std::string name_;
};

} // namespace support
