#pragma once
// The price of a booking: the duration's price, a quarter more for night starts, then the coupon.

#include "util/DateTime.h"
#include "util/Money.h"

#include <optional>

namespace orvessa::store {

struct CouponTerms {
    int type = 0; // 0: valueFen off; otherwise the total times ratePermille / 1000
    util::Fen valueFen = 0;
    int ratePermille = 1000;
    std::optional<util::Fen> lmtFen; // the least total it applies to; none: every total
};

struct Price {
    util::Fen base = 0, surcharge = 0, discount = 0, total = 0;
    bool couponApplied = false;
};

// Starts from 22:00 to before 05:00 cost 25% more.
bool nightStart(util::CivilSeconds start);
// start is absent for on-call orders (no surcharge).
Price priceOf(util::Fen base, std::optional<util::CivilSeconds> start, const std::optional<CouponTerms>& coupon);

} // namespace orvessa::store
