#pragma once

#include <vector>

#include "platform/ShareBridge.h"

namespace support {

/// Records the messages; for tests.
class RecordingShareBridge final : public platform::ShareBridge {
public:
    void send(const platform::ShareMessage& message) override { messages.push_back(message); }
    std::vector<platform::ShareMessage> messages;
};

} // namespace support
