/*
 * Lists the notices page by page and serves a single one by id, refusing an id the catalogue does
 * not hold. Both handlers check their variables before reading the catalogue.
 */
#include "routes/Routes.h"

namespace orvessa::routes {

void addNoticeRoutes(http::Api& api) {
    api.catalogueGet("notice_findAll", [](http::Context& c) {
        auto paging = c.vars.paging(100);
        if (!c.checked()) return;
        c.answer({{"pagination", c.store.catalogue.notices(paging)}});
    });

    api.catalogueGet("notice_findById", [](http::Context& c) {
        auto id = c.vars.id("id");
        if (!c.checked()) return;
        auto notice = c.store.catalogue.notice(id);
        if (!notice) return c.refuse("课程不存在");
        c.answer({{"notice", *notice}});
    });
}

} // namespace orvessa::routes
