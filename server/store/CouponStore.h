#pragma once

#include "store/Database.h"
#include "store/Paging.h"
#include "util/DateTime.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace orvessa::store {

enum class CouponList { viable, used, outOfDate };

class CouponStore {
public:
    CouponStore(Database& db, util::Clock clock) : db_(db), clock_(std::move(clock)) {}

    // Coupon kinds of which the customer holds copies in the given list, each with those copies
    // in `customerCouponses`; paged by kind.
    nlohmann::json list(std::int64_t customerId, CouponList which, Paging paging);

    // How many of the customer's copies, still in date, an unpaid order holds: such a copy is
    // out of the viable list until that order is paid (it is used then) or cancelled (it comes
    // back).
    std::int64_t occupiedCount(std::int64_t customerId);

    // The end of a copy of a kind that lasts validDays once taken: the last second of the
    // validDays-th day after the day it was taken, never past the kind's own end. None for a
    // kind without such days: the copy ends with its kind. The seed and a code taken by a
    // customer both go by it.
    static std::optional<util::CivilSeconds> copyEnd(util::CivilSeconds takenAt, std::optional<int> validDays,
                                                     util::CivilSeconds kindEnd);

private:
    Database& db_;
    util::Clock clock_;
};

} // namespace orvessa::store
