/*
 * Answers a customer's own addresses page by page; the session must belong to that customer before
 * the store is read.
 */
#include "routes/Routes.h"

namespace orvessa::routes {

void addAddressRoutes(http::Api& api) {
    api.get("address_showAddresses", [](http::Context& c) {
        auto cId = c.vars.id("cId");
        auto paging = c.vars.paging(100);
        if (!c.checked() || !c.asCustomer(cId)) return;
        c.answer({{"pagination", c.store.addresses.ofCustomer(cId, paging)}});
    });
}

} // namespace orvessa::routes
