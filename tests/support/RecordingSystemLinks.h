#pragma once

#include <string>
#include <vector>

#include "platform/SystemLinks.h"

namespace support {

/// Records what it was handed; for tests.
class RecordingSystemLinks final : public platform::SystemLinks {
public:
    bool open(const std::string& address) override {
        opened.push_back(address);
        return platform::isSystemLink(address);
    }
    std::vector<std::string> opened;
};

} // namespace support
