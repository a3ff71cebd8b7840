/*
 * Answers a page of the service kinds offered in one city, and refuses the city when the catalogue
 * returns nothing for it.
 */
#include "routes/Routes.h"

namespace orvessa::routes {

void addKindRoutes(http::Api& api) {
    api.catalogueGet("kind_pageQuery", [](http::Context& c) {
        auto paging = c.vars.paging(100);
        auto cityId = c.vars.cityId("cityId");
        if (!c.checked()) return;
        auto kinds = c.store.catalogue.kindsOfServedCity(cityId, paging);
        if (!kinds) return c.refuse("暂未开通该城市");
        c.answer({{"pagination", std::move(*kinds)}});
    });
}

} // namespace orvessa::routes
