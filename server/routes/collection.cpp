/*
 * Tells a customer whether a project or a technician is in their collection, answering "1" or "0".
 */
#include "routes/Routes.h"

namespace orvessa::routes {

void addCollectionRoutes(http::Api& api) {
    api.get("collection_isCollected", [](http::Context& c) {
        auto cId = c.vars.id("cId");
        auto pkId = c.vars.optionalId("pkId");
        auto tId = c.vars.optionalId("tId");
        if (!c.checked()) return;
        // Equal has_value() results mean both ids or neither were given; exactly one is required,
        // which also makes dereferencing tId below valid.
        if (pkId.has_value() == tId.has_value()) return c.refuse("请指定项目或美疗师");
        if (!c.asCustomer(cId)) return;
        bool collected =
            pkId ? c.store.collections.hasProject(cId, *pkId) : c.store.collections.hasTechnician(cId, *tId);
        c.answer({{"isCollected", collected ? "1" : "0"}});
    });
}

} // namespace orvessa::routes
