#pragma once

#include <string>

#include "app/data/Globe.h"
#include "app/manager/Records.h"

namespace app {

/// Who is logged in, as the pages ask it: read from the login's record (Globe::USER_OBJ), which
/// the login keeps and the logout clears.
struct Session {
    static bool loggedIn() { return Globe::loggedIn(); }
    /// The customer's id ("" when nobody is logged in).
    static std::string customerId() { return rec::text(Globe::USER_OBJ, "id"); }
    static std::string phone() { return rec::text(Globe::USER_OBJ, "phoneNum"); }
};

} // namespace app
