#include "routes/Routes.h"

namespace orvessa::routes {

namespace {
int stateVar(http::Context& c) {
    int state = c.vars.integer("state", -3, 2);
    if (c.vars.ok() && !store::validOrderState(state)) c.vars.fail("参数无效：state");
    return state;
}

// A page of the orders of the list's owner (the variable `ownerVar`), for that owner's session
// only, which the page's own read checks.
void listPage(http::Context& c, store::Role role, const char* ownerVar) {
    auto owner = c.vars.id(ownerVar);
    int state = stateVar(c);
    auto paging = c.vars.paging(100);
    if (!c.checked()) return;
    auto page = c.store.orders.pageForSession({role, owner}, state, paging, c.sessionToken(), c.store.clock()());
    if (!page) return c.refuse(http::kLoginFirst);
    c.answer({{"pagination", std::move(*page)}});
}

} // namespace

void addOrderformRoutes(http::Api& api) {
    api.get("orderform_findById", [](http::Context& c) {
        auto id = c.vars.id("id");
        if (!c.checked()) return;
        // The session, the owner and the record in one read.
        auto found = c.store.orders.recordForSession(id, c.sessionToken(), c.store.clock()());
        c.sessionFound(found ? std::optional(found->session) : std::nullopt);
        std::optional<store::OrderOwner> owner;
        if (found && found->order) owner = found->order->first;
        if (!c.isSessionUsersOrder(owner)) return;
        c.answer({{"orderform", std::move(found->order->second)}});
    });

    api.get("orderform_pageQueryByCustomerAndState",
            [](http::Context& c) { listPage(c, store::Role::customer, "cId"); });
    api.get("orderform_pageQueryByTechnicianAndState",
            [](http::Context& c) { listPage(c, store::Role::technician, "tId"); });

    api.get("orderform_findCurrentOrderform", [](http::Context& c) {
        auto tId = c.vars.id("tId");
        c.vars.paging(20);
        if (!c.checked()) return;
        auto current = c.store.orders.currentForSession(tId, c.sessionToken(), c.store.clock()());
        if (!current) return c.refuse(http::kLoginFirst);
        // Without a current order the answer simply has no `orderform`.
        c.answer(*current ? nlohmann::json{{"orderform", **current}} : nlohmann::json::object());
    });
}

} // namespace orvessa::routes
