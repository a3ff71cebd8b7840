/*
 * Serves projects by kind, by technician, by id and by a customer's favourites. The lists by kind
 * and by technician first check that the kind or technician exists, so an unknown id is refused
 * instead of answered with an empty page.
 */
#include "routes/Routes.h"

namespace orvessa::routes {

void addProjectkkRoutes(http::Api& api) {
    api.catalogueGet("projectkk_pageQueryByKindId", [](http::Context& c) {
        auto kId = c.vars.id("kId");
        auto paging = c.vars.paging(100);
        if (!c.checked()) return;
        if (!c.store.catalogue.kindExists(kId)) return c.refuse("项目分类不存在");
        c.answer({{"pagination", c.store.catalogue.projectsOfKind(kId, paging)}});
    });

    api.get("projectkk_findProjectByTechnicianId", [](http::Context& c) {
        auto tId = c.vars.id("tId");
        auto paging = c.vars.paging(100);
        if (!c.checked()) return;
        if (!c.store.technicians.exists(tId)) return c.refuse("美疗师不存在");
        c.answer({{"pagination", c.store.catalogue.projectsOfTechnician(tId, paging)}});
    });

    api.catalogueGet("projectkk_findById", [](http::Context& c) {
        auto id = c.vars.id("id");
        if (!c.checked()) return;
        auto project = c.store.catalogue.project(id);
        if (!project) return c.refuse("项目不存在");
        c.answer({{"project", *project}});
    });

    api.get("projectkk_findProjectByCollection", [](http::Context& c) {
        auto cId = c.vars.id("cId");
        auto paging = c.vars.paging(100);
        // No existence check is needed for the customer, because the id must pass asCustomer
        // before the list is read.
        if (!c.checked() || !c.asCustomer(cId)) return;
        c.answer({{"pagination", c.store.catalogue.projectsCollectedBy(cId, paging)}});
    });
}

} // namespace orvessa::routes
