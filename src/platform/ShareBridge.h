#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

/// One message: named values in the order they are sent.
using ShareMessage = std::vector<std::pair<std::string, std::string>>;

/// The native share bridge (WeChat on the phones). Nothing comes back.
class ShareBridge {
public:
    virtual ~ShareBridge() = default;
    virtual void send(const ShareMessage& message) = 0;
};

} // namespace platform
