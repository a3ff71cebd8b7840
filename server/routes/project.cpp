/*
 * Pages through the durations of one project, and refuses a project that does not exist rather
 * than answering with an empty page.
 */
#include "routes/Routes.h"

namespace orvessa::routes {

void addProjectRoutes(http::Api& api) {
    api.catalogueGet("project_pageQueryByPkId", [](http::Context& c) {
        auto pkId = c.vars.id("pkId");
        auto paging = c.vars.paging(20);
        if (!c.checked()) return;
        if (!c.store.catalogue.projectExists(pkId)) return c.refuse("项目不存在");
        c.answer({{"pagination", c.store.catalogue.durations(pkId, paging)}});
    });
}

} // namespace orvessa::routes
