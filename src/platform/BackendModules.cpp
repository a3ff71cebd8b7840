// The entry points of the back-end modules; each module is built from this file with one of
// the ORVESSA_MODULE_* names defined (see CMakeLists.txt) and links the back end it wraps.
#include "platform/Backends.h"

#include <type_traits>
#include <utility>

#if defined(ORVESSA_MODULE_CURL)
#include "platform/CurlHttp.h"
extern "C" __attribute__((visibility("default"))) platform::Http* orvessaMakeHttp(platform::Dispatcher* dispatcher) {
    return new platform::CurlHttp(*dispatcher);
}
static_assert(std::is_same_v<decltype(&orvessaMakeHttp), platform::MakeHttpFn>);
#elif defined(ORVESSA_MODULE_SECRET)
#include "platform/LibsecretStore.h"
extern "C" __attribute__((visibility("default"))) platform::SecretStore* orvessaMakeSecretStore() {
    return new platform::LibsecretStore();
}
static_assert(std::is_same_v<decltype(&orvessaMakeSecretStore), platform::MakeSecretStoreFn>);
#elif defined(ORVESSA_MODULE_GEOCLUE)
#include "platform/GeoClueLocationSensor.h"
extern "C" __attribute__((visibility("default"))) platform::LocationSensor* orvessaMakeLocationSensor(
    platform::Dispatcher* dispatcher, const char* busAddress) {
    platform::GeoClueLocationSensor::Options options;
    options.busAddress = busAddress ? busAddress : "";
    return new platform::GeoClueLocationSensor(*dispatcher, std::move(options));
}
static_assert(std::is_same_v<decltype(&orvessaMakeLocationSensor), platform::MakeLocationSensorFn>);
#endif
