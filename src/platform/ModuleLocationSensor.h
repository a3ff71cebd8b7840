#pragma once

#include "platform/Dispatcher.h"
#include "platform/LocationSensor.h"

#include <memory>
#include <string>

namespace platform {

/// The desktop location sensor as the program uses it: the GeoClue sensor
/// (GeoClueLocationSensor) lives in the module "orvessa-geoclue", loaded on the first start, so
/// a run that never looks for its position never loads gio or talks to D-Bus. When the module
/// cannot be loaded every start fails as a missing service, in a later turn as any failure does.
class ModuleLocationSensor final : public LocationSensor {
public:
    /// `busAddress`: the D-Bus address the service is looked for on; empty, the system bus.
    ModuleLocationSensor(Dispatcher& dispatcher, std::string busAddress);
    ~ModuleLocationSensor() override;
    ModuleLocationSensor(const ModuleLocationSensor&) = delete;
    ModuleLocationSensor& operator=(const ModuleLocationSensor&) = delete;

    bool isSupported() const override { return true; }
    bool muted() const override { return false; }
    void onStatus(StatusCallback) override {}
    void start(int intervalMs, UpdateCallback update, FailureCallback failed) override;
    void stop() override;

private:
    Dispatcher& dispatcher_;
    std::string busAddress_;
    std::unique_ptr<LocationSensor> sensor_;
    std::string failure_; // why the module could not be loaded; empty until tried
    // The failure report on its way when there is no module; dropped by stop.
    std::shared_ptr<FailureCallback> failed_;
};

} // namespace platform
