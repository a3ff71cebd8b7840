#pragma once
// What customers and technicians share: one phone number names one account of either role.

#include "store/Database.h"
#include "store/Paging.h"

#include <optional>
#include <string>

namespace orvessa::store {

struct Login {
    SessionUser user;
    std::string passwordHash; // "" when the account cannot log in with a password
};

class AccountStore {
public:
    explicit AccountStore(Database& db) : db_(db) {}

    std::optional<Login> findLogin(const std::string& phone);
    bool phoneInUse(const std::string& phone);
    void setPasswordHash(SessionUser user, const std::string& hash);

private:
    Database& db_;
};

} // namespace orvessa::store
