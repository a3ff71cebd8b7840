/*
 * Reads customers' addresses: a page of one customer's list as JSON, or the owner of a single
 * address. ofCustomer does not check who is asking, so the id passed in decides whose addresses
 * are returned.
 */
#include "store/AddressStore.h"

#include "store/CatalogueStore.h"

namespace orvessa::store {

using nlohmann::json;

// Page and count run inside one db_.read, so the total fits the rows. Highest id first, which also
// keeps the order fixed from page to page.
json AddressStore::ofCustomer(std::int64_t customerId, Paging paging) {
    return db_.read([&](Connection& c) {
        auto st = c.prepare(
            "SELECT id, name, phone, addr FROM address WHERE customer_id = ? ORDER BY id DESC LIMIT ? OFFSET ?");
        st.with(customerId, paging.rows, paging.offset());
        json rows = json::array();
        while (st.step())
            rows.push_back({{"id", std::to_string(st.integer(0))},
                            {"name", st.text(1)},
                            {"phoneNum", st.text(2)},
                            {"addr", st.text(3)}});
        auto total = c.prepare("SELECT count(*) FROM address WHERE customer_id = ?");
        total.with(customerId);
        return pagination(std::move(rows), total.step() ? total.integer(0) : 0);
    });
}

std::optional<std::int64_t> AddressStore::ownerOf(std::int64_t addressId) {
    auto c = db_.acquire();
    auto st = c->prepare("SELECT customer_id FROM address WHERE id = ?");
    st.with(addressId);
    if (!st.step()) return std::nullopt;
    return st.integer(0);
}

} // namespace orvessa::store
