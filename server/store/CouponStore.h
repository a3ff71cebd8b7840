#pragma once

#include "store/Database.h"
#include "store/Paging.h"
#include "util/DateTime.h"

#include <nlohmann/json.hpp>

namespace orvessa::store {

enum class CouponList { viable, used, outOfDate };

class CouponStore {
public:
    CouponStore(Database& db, util::Clock clock) : db_(db), clock_(std::move(clock)) {}

    // Coupon kinds of which the customer holds copies in the given list, each with those copies
    // in `customerCouponses`; paged by kind.
    nlohmann::json list(std::int64_t customerId, CouponList which, Paging paging);

private:
    Database& db_;
    util::Clock clock_;
};

} // namespace orvessa::store
