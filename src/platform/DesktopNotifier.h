#pragma once

#include "platform/Notifier.h"

namespace platform {

/// The desktop: `notify-send` (libnotify), started directly (never through a shell), which
/// sends Notify to org.freedesktop.Notifications on the session bus and returns at once.
class DesktopNotifier final : public Notifier {
public:
    bool notify(const std::string& title, const std::string& body) override;
};

} // namespace platform
