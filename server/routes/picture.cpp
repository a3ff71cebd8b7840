/*
 * Answers the catalogue's pictures of one type, 0 or 1, as a whole list without paging.
 */
#include "routes/Routes.h"

namespace orvessa::routes {

void addPictureRoutes(http::Api& api) {
    api.catalogueGet("picture_findByType", [](http::Context& c) {
        int type = c.vars.integer("type", 0, 1);
        if (!c.checked()) return;
        c.answer({{"pictures", c.store.catalogue.pictures(type)}});
    });
}

} // namespace orvessa::routes
