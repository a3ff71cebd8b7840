#pragma once

#include "platform/Http.h"

namespace platform {

class Dispatcher;
class LocationSensor;
class SecretStore;

// The entry points of the back-end modules (see Module). Each module exports one of these
// under the name given beside it, with C linkage, and links the library it wraps; the program
// that loads it links neither.

/// "orvessa-curl": a new libcurl client (CurlHttp) posting through `dispatcher`.
using MakeHttpFn = Http* (*)(Dispatcher* dispatcher);
inline constexpr const char* kHttpModule = "orvessa-curl";
inline constexpr const char* kMakeHttp = "orvessaMakeHttp";

/// "orvessa-secret": a new libsecret store (LibsecretStore).
using MakeSecretStoreFn = SecretStore* (*)();
inline constexpr const char* kSecretModule = "orvessa-secret";
inline constexpr const char* kMakeSecretStore = "orvessaMakeSecretStore";

/// "orvessa-geoclue": a new GeoClue sensor (GeoClueLocationSensor) posting through `dispatcher`,
/// on the D-Bus at `busAddress` (empty: the system bus).
using MakeLocationSensorFn = LocationSensor* (*)(Dispatcher* dispatcher, const char* busAddress);
inline constexpr const char* kGeoClueModule = "orvessa-geoclue";
inline constexpr const char* kMakeLocationSensor = "orvessaMakeLocationSensor";

} // namespace platform
