#pragma once

#include <string>

namespace platform {

/// Shows a notice outside the app's window: the desktop's notification service
/// (org.freedesktop.Notifications), a phone's notification tray.
class Notifier {
public:
    virtual ~Notifier() = default;
    /// False when it could not be handed over.
    virtual bool notify(const std::string& title, const std::string& body) = 0;
};

} // namespace platform
