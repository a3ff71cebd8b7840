#include "store/OrderStore.h"

#include "store/CatalogueStore.h"
#include "store/SessionStore.h"
#include "util/Money.h"

namespace orvessa::store {

using nlohmann::json;
using namespace util;

bool validOrderState(int state) { return state >= -3 && state <= 2; }

namespace {

constexpr const char* kOrderColumns =
    "o.id, o.order_num, o.state, o.contact_name, o.contact_phone, o.start_at, o.addr, o.remark, "
    "o.mony_fen, o.add_money_fen, o.created_at, o.minutes, o.on_call, "
    "d.price_fen, p.id, p.name, p.picture, p.weipic, "
    "t.id, t.name, t.phone, t.photo, "
    "k.type, k.value_fen, k.rate_permille, k.lmt_fen, k.name, o.customer_id, o.paid_by ";
constexpr int kOrderColumnCount = 29;
// Left joins throughout, so the order itself can be the right side of one (the read with its
// session); an order always has its project, a foreign key, so no row is lost by it.
constexpr const char* kOrderJoins =
    "LEFT JOIN project d ON d.id = o.project_id LEFT JOIN projectkk p ON p.id = d.projectkk_id "
    "LEFT JOIN technician t ON t.id = o.technician_id "
    "LEFT JOIN customer_coupon cc ON cc.id = o.customer_coupon_id LEFT JOIN coupons k ON k.id = cc.coupons_id ";
const std::string kOrderSelect = std::string("SELECT ") + kOrderColumns + "FROM orderform o " + kOrderJoins;

json couponValue(Statement& st, int typeCol) {
    if (st.integer(typeCol) == 0) return yuan(st.integer(typeCol + 1));
    return static_cast<double>(st.integer(typeCol + 2)) / 1000.0;
}

// Built field by field: nested initializer lists copy every value once more, which shows in
// the answer time of the order pages.
json orderRow(Statement& st) {
    auto start = st.optInteger(5);
    auto addMoney = st.optInteger(9);
    auto remark = st.optText(7);
    auto paidBy = st.optText(28);

    json project(json::value_t::object);
    project["id"] = std::to_string(st.integer(14));
    project["name"] = st.text(15);
    project["time"] = std::to_string(st.integer(11));
    project["price"] = yuanText(st.integer(13));
    project["picture"] = st.text(16);
    project["weipic"] = st.text(17);

    json technicians(json::value_t::array);
    if (!st.isNull(18)) {
        json t(json::value_t::object);
        t["id"] = std::to_string(st.integer(18));
        t["name"] = st.text(19);
        t["phoneNum"] = st.text(20);
        t["photo"] = st.text(21);
        technicians.push_back(std::move(t));
    }

    json coupons = nullptr;
    if (!st.isNull(22)) {
        auto lmt = st.optInteger(25);
        coupons = json(json::value_t::object);
        coupons["type"] = std::to_string(st.integer(22));
        coupons["value"] = couponValue(st, 22);
        coupons["lmt"] = lmt ? yuan(*lmt) : json(nullptr);
        coupons["name"] = st.text(26);
    }

    json o(json::value_t::object);
    o["id"] = std::to_string(st.integer(0));
    o["orderNum"] = st.text(1);
    o["state"] = std::to_string(st.integer(2));
    o["name"] = st.text(3);
    o["phone"] = st.text(4);
    // An on-call order has no start until someone is assigned; its time is when it was placed.
    o["time"] = formatDateTime(start.value_or(st.integer(10)));
    o["createTime"] = formatDateTime(st.integer(10));
    o["addr"] = st.text(6);
    o["remark"] = remark ? json(std::move(*remark)) : json(nullptr);
    o["mony"] = yuan(st.integer(8));
    o["addMoney"] = addMoney ? yuan(*addMoney) : json(nullptr);
    o["onCall"] = std::to_string(st.integer(12));
    o["payWay"] = paidBy ? json(std::move(*paidBy)) : json(nullptr);
    o["coupons"] = std::move(coupons);
    o["projects"] = json(json::value_t::array);
    o["projects"].push_back(std::move(project));
    o["technicians"] = std::move(technicians);
    o["customer"] = json(json::value_t::object);
    o["customer"]["id"] = std::to_string(st.integer(27));
    return o;
}

// A page of a list (latest start first, orders without a start last) beside the session that
// asks for it, in one statement: a row only when the session is live and the list's owner's (?1
// and the role), then one per order of the page, or one with NULL order columns for an empty
// page; each row also carries the list's total, which the database keeps per owner and state.
// The rows before the page are skipped in the list's index alone, whose key holds that order,
// and only the page's own rows are read and joined; so a deep page walks index entries, not
// orders with their projects, technicians and coupons.
std::string listPageWithSession(Role role) {
    std::string r = roleName(role);
    std::string page = std::string("LEFT JOIN (SELECT id FROM orderform WHERE ") +
                       (role == Role::customer ? "customer_id" : "technician_id") +
                       " = ?1 AND state = ?2 ORDER BY start_at DESC NULLS LAST, id DESC LIMIT ?3 OFFSET ?4) page "
                       "ON TRUE LEFT JOIN orderform o ON o.id = page.id " +
                       kOrderJoins;
    std::string columns = kOrderColumns + std::string(", coalesce((SELECT n FROM order_tally WHERE role = '") + r +
                          "' AND owner_id = ?1 AND state = ?2), 0)";
    return SessionStore::withSession(columns, page, "?5", "?6") + SessionStore::sessionOf(role, "?1") +
           " ORDER BY o.start_at DESC NULLS LAST, o.id DESC";
}

} // namespace

std::optional<OrderOwner> OrderStore::owner(std::int64_t orderId) {
    auto c = db_.acquire();
    auto st = c->prepare("SELECT customer_id, technician_id, state FROM orderform WHERE id = ?");
    st.with(orderId);
    if (!st.step()) return std::nullopt;
    return OrderOwner{st.integer(0), st.optInteger(1), static_cast<int>(st.integer(2))};
}

std::optional<OrderStore::SessionsOrder> OrderStore::recordForSession(std::int64_t orderId, const std::string& token,
                                                                      util::CivilSeconds now) {
    auto digest = SessionStore::digestOf(token);
    if (!digest) return std::nullopt;
    static const std::string sql = SessionStore::withSession(
        kOrderColumns, std::string("LEFT JOIN orderform o ON o.id = ?1 ") + kOrderJoins, "?2", "?3");
    auto c = db_.acquire();
    auto st = c->prepare(sql);
    st.bind(1, orderId).bindBlob(2, digest->data(), digest->size()).bind(3, now);
    if (!st.step()) return std::nullopt;
    SessionsOrder found{SessionStore::sessionAt(st, kOrderColumnCount), std::nullopt};
    if (st.isNull(0)) return found;
    // The order's technician is the joined one (a foreign key).
    OrderOwner owner{st.integer(27), st.optInteger(18), static_cast<int>(st.integer(2))};
    found.order = std::pair{owner, orderRow(st)};
    return found;
}

std::string OrderStore::recordQuery(const std::string& source) {
    std::string q = kOrderSelect;
    static const std::string kTable = "FROM orderform o ";
    return q.replace(q.find(kTable), kTable.size(), "FROM " + source + " o ");
}

json OrderStore::recordOf(Statement& st) { return orderRow(st); }

std::optional<json> OrderStore::record(Connection& c, std::int64_t orderId) {
    static const std::string sql = kOrderSelect + "WHERE o.id = ?";
    auto st = c.prepare(sql);
    st.with(orderId);
    if (!st.step()) return std::nullopt;
    return orderRow(st);
}

std::optional<json> OrderStore::record(std::int64_t orderId) {
    auto c = db_.acquire();
    return record(*c, orderId);
}

std::optional<json> OrderStore::pageForSession(SessionUser owner, int state, Paging paging, const std::string& token,
                                               util::CivilSeconds now) {
    auto digest = SessionStore::digestOf(token);
    if (!digest) return std::nullopt;
    static const std::string customers = listPageWithSession(Role::customer);
    static const std::string technicians = listPageWithSession(Role::technician);
    auto c = db_.acquire();
    auto st = c->prepare(owner.role == Role::customer ? customers : technicians);
    st.with(owner.id, state, paging.rows, paging.offset()).bindBlob(5, digest->data(), digest->size()).bind(6, now);
    if (!st.step()) return std::nullopt;
    std::int64_t total = st.integer(kOrderColumnCount);
    json rows = json::array();
    do {
        if (!st.isNull(0)) rows.push_back(orderRow(st));
    } while (st.step());
    return pagination(std::move(rows), total);
}

std::optional<std::optional<json>> OrderStore::currentForSession(std::int64_t technicianId, const std::string& token,
                                                                 util::CivilSeconds now) {
    auto digest = SessionStore::digestOf(token);
    if (!digest) return std::nullopt;
    // The first of each state in his orders' index, which holds them by start: no sort.
    auto first = [](const char* state) {
        return std::string("(SELECT id FROM orderform WHERE technician_id = ?1 AND state = ") + state +
               " ORDER BY start_at, id LIMIT 1)";
    };
    static const std::string sql = SessionStore::withSession(kOrderColumns,
                                                             "LEFT JOIN orderform o ON o.id = coalesce(" + first("0") +
                                                                 ", " + first("-1") + ") " + kOrderJoins,
                                                             "?2", "?3") +
                                   SessionStore::sessionOf(Role::technician, "?1");
    auto c = db_.acquire();
    auto st = c->prepare(sql);
    st.bind(1, technicianId).bindBlob(2, digest->data(), digest->size()).bind(3, now);
    if (!st.step()) return std::nullopt;
    if (st.isNull(0)) return std::optional<json>();
    return std::optional<json>(orderRow(st));
}

} // namespace orvessa::store
