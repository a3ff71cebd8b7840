#pragma once

#include "platform/Dispatcher.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct LocationFix {
    double longitude = 0;
    double latitude = 0;
};

/// Why a sensor that looked present gave no position after all.
struct LocationFailure {
    enum class Kind {
        noBus,     ///< the message bus the location service lives on cannot be reached
        noService, ///< no location service answers there
        refused,   ///< the service answered and refused (the user or the desktop denied it)
    };
    Kind kind = Kind::noService;
    /// What the system said, for the log.
    std::string detail;
};

/// The phone's location sensor with its permission state. Updates, failures and status changes
/// arrive as events in a later turn.
class LocationSensor {
public:
    using UpdateCallback = std::function<void(LocationFix)>;
    using FailureCallback = std::function<void(const LocationFailure&)>;
    using StatusCallback = std::function<void(bool muted)>;

    virtual ~LocationSensor() = default;
    /// False when the device has no sensor at all.
    virtual bool isSupported() const = 0;
    /// True while the user has not allowed the application to use the sensor.
    virtual bool muted() const = 0;
    /// Called whenever `muted` changes; replaces any earlier listener.
    virtual void onStatus(StatusCallback changed) = 0;
    /// Asks for updates about every `intervalMs`; replaces any earlier listeners. When the
    /// sensor turns out to give no position (its service is missing or refuses), `failed` hears
    /// why, once, and nothing more arrives until the next start.
    virtual void start(int intervalMs, UpdateCallback update, FailureCallback failed) = 0;
    /// No update or failure arrives after this, not even one already on its way.
    virtual void stop() = 0;
};

} // namespace platform
