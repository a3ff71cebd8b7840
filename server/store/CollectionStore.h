#pragma once

#include "store/Database.h"

namespace orvessa::store {

class CollectionStore {
public:
    explicit CollectionStore(Database& db) : db_(db) {}

    bool hasProject(std::int64_t customerId, std::int64_t projectkkId);
    bool hasTechnician(std::int64_t customerId, std::int64_t technicianId);

private:
    Database& db_;
};

} // namespace orvessa::store
