/*
 * Works out a booking's price in whole fen: the surcharge joins the base first, and the coupon's
 * threshold and discount are then taken on that sum.
 */
#include "store/Pricing.h"

#include <algorithm>

namespace orvessa::store {

bool nightStart(util::CivilSeconds start) {
    int hour = util::DateTime::fromSeconds(start).hour;
    return hour >= 22 || hour < 5;
}

Price priceOf(util::Fen base, std::optional<util::CivilSeconds> start, const std::optional<CouponTerms>& coupon) {
    Price p;
    p.base = base;
    // Half a fen and more rounds up.
    if (start && nightStart(*start)) p.surcharge = (base * 25 + 50) / 100;
    util::Fen gross = p.base + p.surcharge;
    if (coupon && (!coupon->lmtFen || gross >= *coupon->lmtFen)) {
        p.couponApplied = true;
        // Capping at gross keeps the total from going below 0. At 880 permille, 9999 leaves (9999
        // * 880 + 500) / 1000 = 8799.
        if (coupon->type == 0)
            p.discount = std::min(coupon->valueFen, gross);
        else
            p.discount = gross - (gross * std::clamp(coupon->ratePermille, 0, 1000) + 500) / 1000;
    }
    p.total = gross - p.discount;
    return p;
}

} // namespace orvessa::store
