/*
 * Serves a customer's coupons as three paged lists: usable, used and out of date. One factory
 * builds the handler for each, and the list it is given decides what the store is asked for.
 */
#include "routes/Routes.h"

namespace orvessa::routes {

namespace {
http::Handler listOf(store::CouponList which) {
    // Captured by value, since the handler outlives this call.
    return [which](http::Context& c) {
        auto cId = c.vars.id("cId");
        auto paging = c.vars.paging(100);
        if (!c.checked() || !c.asCustomer(cId)) return;
        nlohmann::json answer{{"pagination", c.store.coupons.list(cId, which, paging)}};
        // Tells why a copy the customer holds is not among the usable ones.
        if (which == store::CouponList::viable) answer["occupiedCount"] = c.store.coupons.occupiedCount(cId);
        c.answer(std::move(answer));
    };
}
} // namespace

void addCouponsRoutes(http::Api& api) {
    api.get("coupons_showViableCouponses", listOf(store::CouponList::viable));
    api.get("coupons_showUsedCouponses", listOf(store::CouponList::used));
    api.get("coupons_showOutOfDateCouponses", listOf(store::CouponList::outOfDate));
}

} // namespace orvessa::routes
