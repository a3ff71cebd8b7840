#include "ScriptedLocationSensor.h"

namespace support {

void ScriptedLocationSensor::start(int intervalMs, UpdateCallback update) {
    intervalMs_ = intervalMs;
    ++starts_;
    update_ = std::move(update);
}

void ScriptedLocationSensor::setMuted(bool muted) {
    if (muted_ == muted) return;
    muted_ = muted;
    if (status_) status_(muted_);
}

bool ScriptedLocationSensor::sendUpdate(platform::LocationFix fix) {
    if (!update_) return false;
    auto update = update_; // the listener may stop the sensor while it runs
    update(fix);
    return true;
}

} // namespace support
