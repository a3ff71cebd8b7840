#pragma once

#include "util/DateTime.h"

#include <cstddef>
#include <string>

namespace orvessa::http {

// What a deployment chooses; main() fills it from the command line.
struct Settings {
    std::string mediaDir = "media";
    util::CivilSeconds sessionLifetime = 30 * util::kDay;
    // Mark the session cookie Secure (when a TLS proxy stands in front).
    bool secureCookie = false;
    int threads = 64;
    std::size_t maxBodyBytes = 3 * 1024 * 1024;
    // The number the operator's texts go to.
    std::string operatorMobile = "13900000000";
};

}  // namespace orvessa::http
