#pragma once

#include "platform/ShareBridge.h"

namespace platform {

/// The desktop has no WeChat: each message is logged.
class LoggingShareBridge final : public ShareBridge {
public:
    void send(const ShareMessage& message) override;
};

} // namespace platform
