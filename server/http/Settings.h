#pragma once

#include "util/DateTime.h"
#include "util/Secrets.h"

#include <cstddef>
#include <memory>
#include <string>

namespace orvessa::sms {
class SmsSender;
}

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
    // Argon2id cost of passwords set through registration and reset.
    util::PasswordCost passwordCost = util::PasswordCost::interactive();
    // Largest head photo accepted.
    std::size_t maxPhotoBytes = 2 * 1024 * 1024;
    // Delivers relayed texts; none keeps them in the outbox only.
    std::shared_ptr<sms::SmsSender> smsSender;
};

} // namespace orvessa::http
