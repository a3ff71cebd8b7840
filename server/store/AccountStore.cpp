/*
 * Looks up accounts by phone across the customer and technician tables and replaces password
 * hashes. A login carries a role as well as an id, because the role is what later picks the table
 * in setPasswordHash. Customers are searched first, and a technician is found only while active.
 */
#include "store/AccountStore.h"

namespace orvessa::store {

std::optional<Login> AccountStore::findLogin(const std::string& phone) {
    auto c = db_.acquire();
    {
        auto st = c->prepare("SELECT id, password_hash FROM customer WHERE phone = ?");
        st.with(phone);
        if (st.step()) return Login{{Role::customer, st.integer(0)}, st.optText(1).value_or("")};
    }
    auto st = c->prepare("SELECT id, password_hash FROM technician WHERE phone = ? AND active = 1");
    st.with(phone);
    if (st.step()) return Login{{Role::technician, st.integer(0)}, st.optText(1).value_or("")};
    return std::nullopt;
}

// No active test here: an inactive technician cannot log in, but the number still counts as in
// use.
bool AccountStore::phoneInUse(const std::string& phone) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT EXISTS (SELECT 1 FROM customer WHERE phone = ?1) OR EXISTS (SELECT 1 FROM technician WHERE phone = "
        "?1)");
    st.bind(1, phone);
    return st.step() && st.integer(0) != 0;
}

void AccountStore::setPasswordHash(SessionUser user, const std::string& hash) {
    db_.write([&](Connection& c) {
        c.prepare(user.role == Role::customer ? "UPDATE customer SET password_hash = ? WHERE id = ?"
                                              : "UPDATE technician SET password_hash = ? WHERE id = ?")
            .with(hash, user.id)
            .run();
    });
}

} // namespace orvessa::store
