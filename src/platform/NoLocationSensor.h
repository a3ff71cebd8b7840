/*
 * Reports no sensor and ignores every request: start() drops both callbacks without calling them,
 * so callers should check isSupported() first.
 */
#pragma once

#include "platform/LocationSensor.h"

namespace platform {

/// No sensor: the desktop default.
class NoLocationSensor final : public LocationSensor {
public:
    bool isSupported() const override { return false; }
    bool muted() const override { return false; }
    void onStatus(StatusCallback) override {}
    void start(int, UpdateCallback, FailureCallback) override {}
    void stop() override {}
};

} // namespace platform
