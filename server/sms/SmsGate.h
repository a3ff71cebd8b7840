#pragma once
// The server relays only the app's own texts, each only to the receivers its kind allows:
// code texts (with a code the server draws) to any number within per-number, per-address and
// overall limits; the password-changed text to a number just reset; order texts under a
// customer's session, saying what one of the customer's orders holds, to that order's
// receivers, once each.

#include "http/Settings.h"
#include "store/Store.h"

#include <optional>
#include <string>

namespace orvessa::sms {

struct GateResult {
    bool relayed = false;
    std::string cause; // why not, for the user
    std::int64_t outboxId = 0;
};

GateResult relay(store::Store& store, const http::Settings& settings, const std::optional<store::SessionUser>& session,
                 const std::string& phone, const std::string& msg, const std::string& clientAddr);

// "139****0001", for logs.
std::string maskedPhone(const std::string& phone);

} // namespace orvessa::sms
