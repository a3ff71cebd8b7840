#pragma once

#include "store/Database.h"
#include "store/Paging.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace orvessa::store {

class AddressStore {
public:
    explicit AddressStore(Database& db) : db_(db) {}

    nlohmann::json ofCustomer(std::int64_t customerId, Paging paging);
    // The customer an address belongs to; nullopt when it does not exist.
    std::optional<std::int64_t> ownerOf(std::int64_t addressId);

private:
    Database& db_;
};

} // namespace orvessa::store
