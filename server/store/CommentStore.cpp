#include "store/CommentStore.h"

#include "util/DateTime.h"

#include <cmath>

namespace orvessa::store {

using nlohmann::json;

std::string maskPhone(const std::string& phone) {
    if (phone.size() == 11) return phone.substr(0, 3) + "****" + phone.substr(7);
    return phone.substr(0, std::min<std::size_t>(3, phone.size())) + "****";
}

json CommentStore::ofOrder(std::int64_t orderId) {
    auto c = db_.acquire();
    auto st =
        c->prepare("SELECT id, comment, credit, major, time_keeping, created_at FROM comment WHERE orderform_id = ?");
    st.with(orderId);
    json list = json::array();
    while (st.step())
        list.push_back({{"id", std::to_string(st.integer(0))},
                        {"comment", st.text(1)},
                        {"credit", st.integer(2)},
                        {"major", st.integer(3)},
                        {"timeKeeping", st.integer(4)},
                        {"time", util::formatDateTime(st.integer(5))}});
    if (list.empty()) return "";
    return list;
}

json CommentStore::ofTechnician(std::int64_t technicianId, int limit) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT m.id, m.comment, m.credit, m.major, m.time_keeping, m.created_at, cu.phone, cu.photo "
        "FROM comment m JOIN customer cu ON cu.id = m.customer_id WHERE m.technician_id = ? "
        "ORDER BY m.created_at DESC, m.id DESC LIMIT ?");
    st.with(technicianId, limit);
    json list = json::array();
    while (st.step()) {
        auto photo = st.optText(7);
        list.push_back({{"id", std::to_string(st.integer(0))},
                        {"comment", st.text(1)},
                        {"credit", st.integer(2)},
                        {"major", st.integer(3)},
                        {"timeKeeping", st.integer(4)},
                        {"time", util::formatDateTime(st.integer(5))},
                        {"customer", {{"phoneNum", maskPhone(st.text(6))}, {"photo", photo ? *photo : ""}}}});
    }
    return list;
}

json CommentStore::averages(std::int64_t technicianId) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT coalesce(avg(credit), 0), coalesce(avg(major), 0), coalesce(avg(time_keeping), 0), count(*) "
        "FROM comment WHERE technician_id = ?");
    st.with(technicianId);
    st.step();
    auto one = [](double v) { return std::round(v * 10) / 10; };
    return {{"credit", one(st.real(0))},
            {"major", one(st.real(1))},
            {"timeKeeping", one(st.real(2))},
            {"count", st.integer(3)}};
}

} // namespace orvessa::store
