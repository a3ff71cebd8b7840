#include "store/CustomerStore.h"

#include "store/CatalogueStore.h"
#include "util/DateTime.h"
#include "util/Money.h"

namespace orvessa::store {

using nlohmann::json;

namespace {
json orNull(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }
} // namespace

std::optional<json> CustomerStore::record(std::int64_t id) {
    auto c = db_.acquire();
    auto st = c->prepare("SELECT id, phone, name, sex, balance_fen, photo, city_id FROM customer WHERE id = ?");
    st.with(id);
    if (!st.step()) return std::nullopt;
    return json{{"id", std::to_string(st.integer(0))},  {"phoneNum", st.text(1)},
                {"name", orNull(st.optText(2))},        {"sex", st.text(3)},
                {"balance", util::yuan(st.integer(4))}, {"photo", orNull(st.optText(5))},
                {"cityId", orNull(st.optText(6))}};
}

bool CustomerStore::exists(std::int64_t id) {
    auto c = db_.acquire();
    auto st = c->prepare("SELECT 1 FROM customer WHERE id = ?");
    st.with(id);
    return st.step();
}

json CustomerStore::ofTechnician(std::int64_t technicianId, Paging paging) {
    return db_.read([&](Connection& c) {
        // Everyone with a paid order of this technician; times and the last date count services
        // that were carried out.
        auto st = c.prepare(
            "SELECT cu.id, cu.name, cu.phone, "
            "  sum(CASE WHEN o.state IN (1, 2) THEN 1 ELSE 0 END), "
            "  max(CASE WHEN o.state IN (1, 2) THEN o.start_at END), max(o.start_at) "
            "FROM orderform o JOIN customer cu ON cu.id = o.customer_id "
            "WHERE o.technician_id = ? AND o.state IN (-1, 0, 1, 2) "
            "GROUP BY cu.id ORDER BY max(o.start_at) DESC, cu.id LIMIT ? OFFSET ?");
        st.with(technicianId, paging.rows, paging.offset());
        json rows = json::array();
        while (st.step()) {
            auto last = st.optInteger(4);
            rows.push_back({{"id", std::to_string(st.integer(0))},
                            {"name", orNull(st.optText(1))},
                            {"phoneNum", st.text(2)},
                            {"times", st.integer(3)},
                            {"lastServeDate", last ? json(util::formatDateTime(*last)) : json(nullptr)}});
        }
        auto total = c.prepare(
            "SELECT count(DISTINCT customer_id) FROM orderform WHERE technician_id = ? AND state IN (-1, 0, 1, 2)");
        total.with(technicianId);
        return pagination(std::move(rows), total.step() ? total.integer(0) : 0);
    });
}

} // namespace orvessa::store
