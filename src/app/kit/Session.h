#pragma once

#include <string>

#include "app/data/Globe.h"
#include "app/records/Records.h"

namespace app {

/// Who is logged in, as the pages ask it: read from the login's record (Globe::USER_OBJ), which
/// the login keeps and the logout clears.
struct Session {
    static bool loggedIn() { return Globe::loggedIn(); }
    /// The logged-in person's record ("" fields when nobody is logged in).
    static rec::Customer customer() { return rec::Customer::parse(Globe::USER_OBJ); }
    /// The customer's id ("" when nobody is logged in).
    static std::string customerId() { return customer().id; }
    static std::string phone() { return customer().phone; }
};

} // namespace app
