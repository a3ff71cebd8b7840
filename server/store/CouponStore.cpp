#include "store/CouponStore.h"

#include "store/CatalogueStore.h"
#include "util/Money.h"

#include <algorithm>

namespace orvessa::store {

using nlohmann::json;
using namespace util;

json CouponStore::list(std::int64_t customerId, CouponList which, Paging paging) {
    const char* filter = which == CouponList::used     ? "cc.used = 1"
                         : which == CouponList::viable ? "cc.used = 0 AND coalesce(cc.end_time, k.end_time) >= ?2"
                                                       : "cc.used = 0 AND coalesce(cc.end_time, k.end_time) < ?2";
    auto c = db_.acquire();
    auto st =
        c->prepare(std::string("SELECT k.id, k.name, k.type, k.value_fen, k.rate_permille, k.lmt_fen, k.end_time, "
                               "cc.id, cc.end_time, cc.used FROM customer_coupon cc "
                               "JOIN coupons k ON k.id = cc.coupons_id WHERE cc.customer_id = ?1 AND ") +
                   filter + " ORDER BY k.id, cc.id");
    st.bind(1, customerId);
    if (which != CouponList::used) st.bind(2, clock_());
    json kinds = json::array();
    std::int64_t lastKind = -1;
    while (st.step()) {
        if (st.integer(0) != lastKind) {
            lastKind = st.integer(0);
            auto lmt = st.optInteger(5);
            bool amount = st.integer(2) == 0;
            kinds.push_back(
                {{"id", std::to_string(lastKind)},
                 {"name", st.text(1)},
                 {"type", std::to_string(st.integer(2))},
                 {"value", amount ? yuan(st.integer(3)) : json(static_cast<double>(st.integer(4)) / 1000.0)},
                 {"lmt", lmt ? yuan(*lmt) : json(nullptr)},
                 {"endTime", formatDateTime(st.integer(6))},
                 {"customerCouponses", json::array()}});
        }
        auto end = st.optInteger(8);
        kinds.back()["customerCouponses"].push_back({{"id", std::to_string(st.integer(7))},
                                                     {"endTime", end ? json(formatDateTime(*end)) : json(nullptr)},
                                                     {"used", std::to_string(st.integer(9))}});
    }
    json rows = json::array();
    for (std::int64_t i = paging.offset();
         i < static_cast<std::int64_t>(kinds.size()) && rows.size() < static_cast<std::size_t>(paging.rows); ++i)
        rows.push_back(kinds[static_cast<std::size_t>(i)]);
    return pagination(std::move(rows), static_cast<std::int64_t>(kinds.size()));
}

std::int64_t CouponStore::occupiedCount(std::int64_t customerId) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT count(*) FROM customer_coupon cc JOIN coupons k ON k.id = cc.coupons_id "
        "JOIN orderform o ON o.id = cc.used_order_id "
        "WHERE cc.customer_id = ?1 AND cc.used = 1 AND o.state = -3 AND coalesce(cc.end_time, k.end_time) >= ?2");
    st.bind(1, customerId);
    st.bind(2, clock_());
    return st.step() ? st.integer(0) : 0;
}

std::optional<CivilSeconds> CouponStore::copyEnd(CivilSeconds takenAt, std::optional<int> validDays,
                                                 CivilSeconds kindEnd) {
    if (!validDays) return std::nullopt;
    CivilSeconds dayTaken = DateTime::fromSeconds(takenAt).date().seconds();
    return std::min(kindEnd, dayTaken + (*validDays + 1) * kDay - 1);
}

} // namespace orvessa::store
