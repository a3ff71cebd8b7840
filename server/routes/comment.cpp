/*
 * Serves comments by order, comments by technician, and a technician's averages. Comments of an
 * order are limited to a session user who belongs to it, while the two technician queries need no
 * login.
 */
#include "routes/Routes.h"

namespace orvessa::routes {

void addCommentRoutes(http::Api& api) {
    api.get("comment_findCommentByOrderformId", [](http::Context& c) {
        auto orderId = c.vars.id("orderformId");
        if (!c.checked() || !c.orderOfSessionUser(orderId)) return;
        c.answer({{"comments", c.store.comments.ofOrder(orderId)}});
    });

    api.get("comment_findCommentByTechnicianId", [](http::Context& c) {
        auto tId = c.vars.id("tId");
        if (!c.checked()) return;
        // Without this check, an unknown technician could not be told from one without comments.
        if (!c.store.technicians.exists(tId)) return c.refuse("美疗师不存在");
        c.answer({{"comments", c.store.comments.ofTechnician(tId)}});
    });

    api.get("comment_queryAppraise", [](http::Context& c) {
        auto tId = c.vars.id("tId");
        if (!c.checked()) return;
        if (!c.store.technicians.exists(tId)) return c.refuse("美疗师不存在");
        c.answer({{"comment", c.store.comments.averages(tId)}});
    });
}

} // namespace orvessa::routes
