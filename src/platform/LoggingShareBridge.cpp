/*
 * Joins the pairs of a share message as "key=value, key=value" in iteration order and logs them as
 * one line.
 */
#include "platform/LoggingShareBridge.h"

#include <spdlog/spdlog.h>

namespace platform {

void LoggingShareBridge::send(const ShareMessage& message) {
    std::string text;
    for (const auto& [key, value] : message) {
        if (!text.empty()) text += ", ";
        text += key + "=" + value;
    }
    spdlog::info("share bridge message: {}", text);
}

} // namespace platform
