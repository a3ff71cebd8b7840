#pragma once

#include <string>
#include <vector>

#include "platform/Notifier.h"

namespace support {

/// Records the notices it was given; for tests.
class RecordingNotifier final : public platform::Notifier {
public:
    bool notify(const std::string& title, const std::string& body) override {
        shown.push_back(title + "|" + body);
        return true;
    }
    std::vector<std::string> shown;
};

} // namespace support
