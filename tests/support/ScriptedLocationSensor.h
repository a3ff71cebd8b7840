#pragma once

#include "platform/LocationSensor.h"

namespace support {

/// A sensor the test drives: permission, status changes and updates happen when told.
class ScriptedLocationSensor final : public platform::LocationSensor {
public:
    explicit ScriptedLocationSensor(bool supported = true, bool muted = false) : supported_(supported), muted_(muted) {}

    bool isSupported() const override { return supported_; }
    bool muted() const override { return muted_; }
    void onStatus(StatusCallback changed) override { status_ = std::move(changed); }
    void start(int intervalMs, UpdateCallback update, FailureCallback failed) override;
    void stop() override {
        update_ = nullptr;
        failed_ = nullptr;
    }

    /// Changes the permission and tells the status listener.
    void setMuted(bool muted);
    /// Delivers one update to the listener if the sensor is started; false if it is not.
    bool sendUpdate(platform::LocationFix fix);
    /// Reports that no position will come, and stops; false if the sensor is not started.
    bool sendFailure(platform::LocationFailure failure);
    bool started() const { return static_cast<bool>(update_); }
    int interval() const { return intervalMs_; }
    int starts() const { return starts_; }

private:
    bool supported_;
    bool muted_;
    StatusCallback status_;
    UpdateCallback update_;
    FailureCallback failed_;
    int intervalMs_ = 0;
    int starts_ = 0;
};

} // namespace support
