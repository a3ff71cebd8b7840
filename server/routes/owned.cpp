// What a customer keeps: addresses, favourites, and the reviews of finished orders. Each acts
// only on the session's own rows.

#include "routes/Routes.h"

namespace orvessa::routes {

namespace {

constexpr std::size_t kMaxName = 20;
constexpr std::size_t kMaxAddr = 100;
constexpr std::size_t kMaxComment = 500;

struct AddressVars {
    std::string name, phone, addr;
};

// Shared by adding and updating, so both take the same fields under the same limits. The caller
// must ask checked() before it uses the result, since nothing here reports a bad field.
AddressVars addressVars(http::Context& c) {
    AddressVars a;
    a.name = c.vars.text("name", kMaxName);
    a.phone = c.vars.phone("phoneNum");
    a.addr = c.vars.text("addr", kMaxAddr);
    return a;
}

// The address's owner when it is the session's customer; otherwise refuses.
bool ownAddress(http::Context& c, std::int64_t addressId, std::int64_t& customerId) {
    auto owner = c.store.addresses.ownerOf(addressId);
    auto& s = c.session();
    // Without a session, or with a technician's, the caller is told to log in before anything is
    // said about the address.
    if (!s || s->role != store::Role::customer) {
        c.refuse(http::kLoginFirst);
        return false;
    }
    if (!owner || *owner != s->id) {
        // Another customer's address is answered like a missing one.
        c.refuse("地址不存在");
        return false;
    }
    // Set only on success. The caller hands it to the write, so the store is told whose address to
    // change.
    customerId = *owner;
    return true;
}

// Reads the two possible targets and demands exactly one. The cancel handler relies on this when
// it uses tId without a test of its own.
void collectionTarget(http::Context& c, std::optional<std::int64_t>& pkId, std::optional<std::int64_t>& tId) {
    pkId = c.vars.optionalId("pkId");
    tId = c.vars.optionalId("tId");
    // Equal has_value() means neither or both were given. The ok() test keeps this message from
    // being raised over an earlier failure.
    if (c.vars.ok() && pkId.has_value() == tId.has_value()) c.vars.fail("请指定项目或美疗师");
}

int rating(http::Context& c, const char* name) { return c.vars.integer(name, 1, 5); }

} // namespace

void addOwnedRoutes(http::Api& api) {
    api.get("address_addAddress", [](http::Context& c) {
        auto cId = c.vars.id("cId");
        auto a = addressVars(c);
        // The cId in the request is only a claim until asCustomer holds it against the session,
        // and checked() goes first so that an id that failed to parse is not compared.
        if (!c.checked() || !c.asCustomer(cId)) return;
        c.store.writes.addAddress(cId, a.name, a.phone, a.addr);
        c.answer();
    });

    api.get("address_updateAddress", [](http::Context& c) {
        auto id = c.vars.id("id");
        auto a = addressVars(c);
        std::int64_t owner = 0;
        // The request carries no customer id, so the owner comes from the address itself.
        if (!c.checked() || !ownAddress(c, id, owner)) return;
        c.answerOrRefuse(c.store.writes.updateAddress(owner, id, a.name, a.phone, a.addr));
    });

    api.get("address_delete", [](http::Context& c) {
        auto id = c.vars.id("id");
        std::int64_t owner = 0;
        if (!c.checked() || !ownAddress(c, id, owner)) return;
        // The ownership read and this write are separate calls, so the write gets the owner too
        // and its own result decides the answer.
        c.answerOrRefuse(c.store.writes.deleteAddress(owner, id));
    });

    api.get("collection_addProjectToCollection", [](http::Context& c) {
        auto cId = c.vars.id("cId");
        auto pkId = c.vars.id("pkId");
        if (!c.checked() || !c.asCustomer(cId)) return;
        c.answerOrRefuse(c.store.writes.collectProject(cId, pkId));
    });

    api.get("collection_addTechnicianToCollection", [](http::Context& c) {
        auto cId = c.vars.id("cId");
        auto tId = c.vars.id("tId");
        if (!c.checked() || !c.asCustomer(cId)) return;
        c.answerOrRefuse(c.store.writes.collectTechnician(cId, tId));
    });

    api.get("collection_cancelCollect", [](http::Context& c) {
        auto cId = c.vars.id("cId");
        std::optional<std::int64_t> pkId, tId;
        collectionTarget(c, pkId, tId);
        if (!c.checked() || !c.asCustomer(cId)) return;
        // Removing what is not a favourite leaves it so; the answer is the same.
        if (pkId)
            c.store.writes.uncollectProject(cId, *pkId);
        else
            c.store.writes.uncollectTechnician(cId, *tId);
        c.answer();
    });

    api.get("comment_add", [](http::Context& c) {
        // Filled straight from the request, so nothing in it may be used until checked() has
        // passed.
        store::Review r;
        r.customerId = c.vars.id("cId");
        r.technicianId = c.vars.id("tId");
        r.orderId = c.vars.id("orderformId");
        r.comment = c.vars.text("comment", kMaxComment);
        r.credit = rating(c, "credit");
        r.major = rating(c, "major");
        r.timeKeeping = rating(c, "timeKeeping");
        if (!c.checked() || !c.asCustomer(r.customerId)) return;
        c.answerOrRefuse(c.store.writes.addReview(r));
    });
}

} // namespace orvessa::routes
