#pragma once

#include "store/Database.h"

#include <nlohmann/json.hpp>

#include <string>

namespace orvessa::store {

class CommentStore {
public:
    explicit CommentStore(Database& db) : db_(db) {}

    // The review of an order as an array, or "" when it has none.
    nlohmann::json ofOrder(std::int64_t orderId);
    // The newest reviews of a technician (at most `limit`), customers' numbers masked.
    nlohmann::json ofTechnician(std::int64_t technicianId, int limit = 100);
    // The technician's average ratings, one decimal, 0 without reviews.
    nlohmann::json averages(std::int64_t technicianId);

private:
    Database& db_;
};

// "13812345678" -> "138****5678"; other lengths keep their first three characters only.
std::string maskPhone(const std::string& phone);

} // namespace orvessa::store
