/*
 * Answers the catalogue's city list, with no parameters and no login.
 */
#include "routes/Routes.h"

namespace orvessa::routes {

void addCityRoutes(http::Api& api) {
    api.catalogueGet("city_findAll", [](http::Context& c) { c.answer({{"cityList", c.store.catalogue.cities()}}); });
}

} // namespace orvessa::routes
