#pragma once

#include "store/Database.h"
#include "store/Paging.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace orvessa::store {

class CustomerStore {
public:
    explicit CustomerStore(Database& db) : db_(db) {}

    // The customer record (id, phoneNum, name, sex, balance, photo, cityId); never the hash.
    std::optional<nlohmann::json> record(std::int64_t id);
    bool exists(std::int64_t id);
    // The customers a technician serves, with services received and the last one.
    nlohmann::json ofTechnician(std::int64_t technicianId, Paging paging);

private:
    Database& db_;
};

} // namespace orvessa::store
