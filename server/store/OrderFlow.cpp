#include "store/OrderFlow.h"

#include "store/OrderStore.h"
#include "store/Schedule.h"
#include "store/SessionStore.h"
#include "store/TechnicianStore.h"
#include "util/Secrets.h"
#include "wire/Limits.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace orvessa::store {

using nlohmann::json;
using namespace util;

namespace {

struct OrderRow {
    std::int64_t customerId = 0;
    std::optional<std::int64_t> technicianId;
    int state = 0;
    Fen monyFen = 0;
    std::optional<Fen> addMoneyFen;
    std::optional<std::string> paidBy;
    std::optional<std::int64_t> couponCopy;
    std::optional<CivilSeconds> startAt; // none for an on-call order
};

std::optional<OrderRow> loadOrder(Connection& c, std::int64_t id) {
    auto st = c.prepare(
        "SELECT customer_id, technician_id, state, mony_fen, add_money_fen, paid_by, customer_coupon_id, start_at "
        "FROM orderform WHERE id = ?");
    st.with(id);
    if (!st.step()) return std::nullopt;
    return OrderRow{.customerId = st.integer(0),
                    .technicianId = st.optInteger(1),
                    .state = static_cast<int>(st.integer(2)),
                    .monyFen = st.integer(3),
                    .addMoneyFen = st.optInteger(4),
                    .paidBy = st.optText(5),
                    .couponCopy = st.optInteger(6),
                    .startAt = st.optInteger(7)};
}

// Whether an order of the technician is under way (read from his orders' index).
bool serving(Connection& c, std::int64_t technicianId) {
    auto st = c.prepare("SELECT 1 FROM orderform WHERE technician_id = ? AND state = 0 LIMIT 1");
    st.with(technicianId);
    return st.step();
}

// The wording for refusals, which tells the customer where the order stands instead of only that
// the action failed. A new state needs a case here, or it is reported as unknown.
std::string stateText(int state) {
    switch (state) {
        case -3:
            return "订单尚未付款";
        case -2:
            return "订单已取消";
        case -1:
            return "订单已付款，尚未开始";
        case 0:
            return "订单正在服务中";
        case 2:
            return "订单待支付追加金额";
        case 1:
            return "订单已完成";
    }
    return "订单状态未知";
}

// "订单已完成，不能取消"
Error refusedIn(int state, const char* action) { return {Refusal::state, stateText(state) + "，不能" + action}; }

// An on-call order waits for the service to assign a technician and a start; it is paid to no
// one until then, so it has no payment step.
const Error kNoTechnicianYet{Refusal::state, "该订单尚未安排美疗师，无需支付"};

const Error kNoOrder{Refusal::missing, "订单不存在"};
// One answer for a malformed token, an unknown one and one past its time, so the caller cannot
// tell these apart.
const Error kNoPayment{Refusal::expired, "支付链接无效或已过期，请重新打开支付页面"};

// The customer's copy when it can be used now. lock: the copy's row stays locked to the end of
// the transaction (PostgreSQL; SQLite's writers take turns anyway), so a booking that waited
// for another to use it reads it used.
Result<CouponTerms> viableCopy(Connection& c, std::int64_t customerId, std::int64_t copyId, CivilSeconds now,
                               bool lock = false) {
    static const std::string kCopy =
        "SELECT k.type, k.value_fen, k.rate_permille, k.lmt_fen, cc.used, coalesce(cc.end_time, k.end_time), k.active "
        "FROM customer_coupon cc JOIN coupons k ON k.id = cc.coupons_id WHERE cc.id = ? AND cc.customer_id = ?";
    static const std::string kLockedCopy = kCopy + " FOR UPDATE OF cc";
    auto st = c.prepare(lock && c.backend() == Backend::postgres ? kLockedCopy : kCopy);
    st.with(copyId, customerId);
    if (!st.step()) return Error{Refusal::missing, "优惠券不存在"};
    if (st.integer(4) != 0) return Error{Refusal::used, "优惠券已使用"};
    if (st.integer(5) < now || st.integer(6) == 0) return Error{Refusal::expired, "优惠券已过期"};
    CouponTerms t;
    t.type = static_cast<int>(st.integer(0));
    t.valueFen = st.optInteger(1).value_or(0);
    t.ratePermille = static_cast<int>(st.optInteger(2).value_or(1000));
    t.lmtFen = st.optInteger(3);
    return t;
}

// What can be booked: a project row with its length and its price before surcharge and discount.
struct Option {
    std::int64_t projectkkId;
    int minutes;
    Fen priceFen;
};

// Both the project and the projectkk it belongs to must be active; switching either off makes the
// option missing for new orders, while existing orders keep the minutes and price they were saved
// with.
std::optional<Option> loadOption(Connection& c, std::int64_t projectId) {
    auto st = c.prepare(
        "SELECT d.projectkk_id, d.minutes, d.price_fen FROM project d JOIN projectkk p ON p.id = d.projectkk_id "
        "WHERE d.id = ? AND d.active = 1 AND p.active = 1");
    st.with(projectId);
    if (!st.step()) return std::nullopt;
    return Option{st.integer(0), static_cast<int>(st.integer(1)), st.integer(2)};
}

struct Contact {
    std::string name, phone, addr;
};

// Looks the address up by customer as well as by id, so an id belonging to someone else gives the
// same empty result as one that does not exist.
std::optional<Contact> ownAddress(Connection& c, std::int64_t customerId, std::int64_t addressId) {
    auto st = c.prepare("SELECT name, phone, addr FROM address WHERE id = ? AND customer_id = ?");
    st.with(addressId, customerId);
    if (!st.step()) return std::nullopt;
    return Contact{st.text(0), st.text(1), st.text(2)};
}

// The values of a new orderform row except its id, number, state and creation time, which the
// insert supplies. The contact is copied as text, so a later change to the address leaves the
// order as it was. An on-call order has neither technicianId nor start.
struct Insert {
    std::int64_t customerId = 0;
    std::optional<std::int64_t> technicianId;
    std::int64_t projectId = 0, addressId = 0;
    std::optional<std::string> cityId;
    Contact contact;
    std::optional<CivilSeconds> start;
    int minutes = 0;
    Price price;
    std::optional<std::int64_t> couponCopy;
    bool onCall = false, isWeixin = false;
};

// Both insert statements list their values in this order, with state written as the literal -3. A
// column added here needs a value at the same place in each of them.
constexpr const char* kOrderColumns =
    "id, order_num, customer_id, technician_id, project_id, address_id, city_id, contact_name, contact_phone, addr, "
    "start_at, minutes, base_fen, surcharge_fen, discount_fen, mony_fen, customer_coupon_id, on_call, is_weixin, "
    "state, "
    "created_at";

// The day an order was placed, as its number begins.
std::string dayDigits(CivilSeconds now) {
    auto d = DateTime::fromSeconds(now);
    // Eight digits and the terminator fit with room to spare: 7 March 2025 gives 20250307.
    char num[16];
    std::snprintf(num, sizeof num, "%04d%02d%02d", d.year, d.month, d.day);
    return num;
}

// The new order's id; its number is the day it was placed and its id.
std::int64_t insertOrder(Connection& c, const Insert& o, CivilSeconds now) {
    // Drawn before the insert, because the number contains it. SQLite's writers take turns, so
    // the next free key is free; PostgreSQL's instances draw from the key's own sequence.
    auto next = c.prepare(c.pick("SELECT coalesce(max(id), 0) + 1 FROM orderform",
                                 "SELECT nextval(pg_get_serial_sequence('orderform', 'id'))"));
    next.step();
    std::int64_t id = next.integer(0);
    char num[16];
    // Six digits is the least width, not a limit: id 42 placed on 7 March 2025 gives
    // 20250307000042, and id 1234567 keeps all seven digits.
    std::snprintf(num, sizeof num, "%06lld", static_cast<long long>(id));
    c.prepare(std::string("INSERT INTO orderform (") + kOrderColumns +
              ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -3, ?)")
        .with(id, dayDigits(now) + num, o.customerId, o.technicianId, o.projectId, o.addressId, o.cityId,
              o.contact.name, o.contact.phone, o.contact.addr, o.start, o.minutes, o.price.base, o.price.surcharge,
              o.price.discount, o.price.total, o.couponCopy, o.onCall ? 1 : 0, o.isWeixin ? 1 : 0, now)
        .run();
    return id;
}

// The new order's record. On PostgreSQL the key is drawn, the row inserted and its record read
// in one statement (three round trips would be one each); the number is the same text as
// insertOrder's.
// commit: nothing follows in the transaction, so the COMMIT may go with the insert.
json insertOrderRecord(Connection& c, const Insert& o, CivilSeconds now, std::int64_t& id, bool commit) {
    // The SQLite path takes several statements and does not use commit. The id goes back through
    // the reference on both paths, because save needs it to mark the coupon.
    if (c.backend() == Backend::sqlite) {
        id = insertOrder(c, o, now);
        return OrderStore::record(c, id).value();
    }
    // PostgreSQL's lpad cuts text longer than the width it is given, so the width is the greater
    // of 6 and the id's own length. The final SELECT reads from the inserted rows themselves,
    // since a statement with a data-changing WITH does not see its new rows in the table.
    static const std::string kInsert =
        std::string(
            "WITH n AS (SELECT nextval(pg_get_serial_sequence('orderform', 'id')) AS id), "
            "inserted AS (INSERT INTO orderform (") +
        kOrderColumns +
        ") VALUES ((SELECT id FROM n), ?1 || (SELECT lpad(id::text, greatest(6, length(id::text)), '0') FROM n), "
        "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, -3, ?19) RETURNING *) " +
        OrderStore::recordQuery("inserted");
    auto st = c.prepare(kInsert);
    // Has to come before the step below, because that step runs the insert the COMMIT travels
    // with.
    if (commit) c.commitWithNext();
    st.with(dayDigits(now), o.customerId, o.technicianId, o.projectId, o.addressId, o.cityId, o.contact.name,
            o.contact.phone, o.contact.addr, o.start, static_cast<std::int64_t>(o.minutes), o.price.base,
            o.price.surcharge, o.price.discount, o.price.total, o.couponCopy, o.onCall ? 1 : 0, o.isWeixin ? 1 : 0,
            now);
    if (!st.step()) throw DatabaseError("the new order has no record", -1);
    id = st.integer(0);
    return OrderStore::recordOf(st);
}

// Adds one row to the payment history and moves no money itself; callers change the balance or the
// order in the same transaction. orderId may be empty.
void recordPayment(Connection& c, const std::string& reference, std::int64_t customerId,
                   std::optional<std::int64_t> orderId, const char* kind, const char* method, Fen amount,
                   const char* state, CivilSeconds now) {
    std::optional<CivilSeconds> done;
    // done_at is filled only for a payment recorded as done; with another state it stays NULL.
    if (std::string_view(state) == "done") done = now;
    c.prepare(
         "INSERT INTO payment (reference, customer_id, orderform_id, kind, method, amount_fen, state, created_at, "
         "done_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(reference, customerId, orderId, kind, method, amount, state, now, done)
        .run();
}

// Takes amount from the balance when it covers it.
bool debit(Connection& c, std::int64_t customerId, Fen amount) {
    // The test and the subtraction are one statement, so the balance cannot fall below zero
    // between them. With a balance of 5000, an amount of 5000 leaves 0, while 5001 matches no row
    // and changes nothing.
    c.prepare("UPDATE customer SET balance_fen = balance_fen - ?1 WHERE id = ?2 AND balance_fen >= ?1")
        .with(amount, customerId)
        .run();
    // False means the balance was too small or the customer does not exist; the callers report
    // both as insufficient.
    return c.changes() == 1;
}

void credit(Connection& c, std::int64_t customerId, Fen amount) {
    c.prepare("UPDATE customer SET balance_fen = balance_fen + ? WHERE id = ?").with(amount, customerId).run();
}

// Runs act on the order inside one write transaction when the order is in one of the states
// from; otherwise answers why not.
template <class Act>
Result<> transition(Database& db, const Clock& clock, std::int64_t orderId, std::initializer_list<int> from,
                    const char* action, Act&& act) {
    // Read once, so each time stamp that act writes for this step is the same.
    auto now = clock();
    return db.write([&](Connection& c) -> Result<> {
        // The order is read inside the transaction, not taken from the caller, so act works with
        // the state that was just checked. A second identical request finds the state already
        // moved on and is refused.
        auto o = loadOrder(c, orderId);
        if (!o) return kNoOrder;
        if (std::find(from.begin(), from.end(), o->state) == from.end()) return refusedIn(o->state, action);
        return act(c, *o, now);
    });
}

// Built from kind and order alone, so an order has one fixed reference per kind: the balance
// payment of order 42 is order:42 and its refund is refund:42.
std::string reference(const char* kind, std::int64_t orderId) {
    return std::string(kind) + ":" + std::to_string(orderId);
}
// Only the digest of the token is stored. The page's token cannot be read back from the payment
// table, and a lookup has to digest the token it is given in the same way.
std::string onlineReference(const std::string& token) { return "online:" + digestHex(token); }

// The one open payment of an order (or of a customer's recharge) takes the new page's token;
// the page opened before stops working. Pages past their time are dropped: they moved nothing.
void openPending(Connection& c, const PaymentPage& p, std::int64_t customerId, std::optional<std::int64_t> orderId,
                 CivilSeconds now, CivilSeconds lifetime) {
    // Runs first so that a page past its time is not found by the UPDATE below. It covers the
    // expired pending rows of all customers, not just this one.
    c.prepare("DELETE FROM payment WHERE state = 'pending' AND expires_at <= ?").with(now).run();
    auto ref = onlineReference(p.token);
    // The kind is rewritten along with the amount because an order's open row can outlive its
    // purpose: a page opened for the order itself may still be pending when the order, paid from
    // the balance meanwhile, is finished with an added amount. The row then becomes the addMoney
    // payment.
    if (orderId)
        c.prepare(
             "UPDATE payment SET reference = ?, kind = ?, amount_fen = ?, created_at = ?, expires_at = ? "
             "WHERE orderform_id = ? AND state = 'pending'")
            .with(ref, p.kind, p.amountFen, now, now + lifetime, *orderId)
            .run();
    else
        c.prepare(
             "UPDATE payment SET reference = ?, amount_fen = ?, created_at = ?, expires_at = ? "
             "WHERE customer_id = ? AND kind = 'recharge' AND state = 'pending'")
            .with(ref, p.amountFen, now, now + lifetime, customerId)
            .run();
    // One changed row means the open payment was reused. Otherwise there was none, and a new row
    // is inserted.
    if (c.changes() == 1) return;
    c.prepare(
         "INSERT INTO payment (reference, customer_id, orderform_id, kind, method, amount_fen, state, created_at, "
         "expires_at) VALUES (?, ?, ?, ?, 'online', ?, 'pending', ?, ?)")
        .with(ref, customerId, orderId, p.kind, p.amountFen, now, now + lifetime)
        .run();
}

// The booking's session digest and the time as parameters `at` and `at + 1` (NULL without one).
void bindSession(Statement& st, int at, const Booking& b, util::CivilSeconds now) {
    // Both parameters are bound even without a session, so the SQL text stays the same and the
    // prepared statement has no gap.
    if (b.sessionDigest)
        st.bindBlob(at, b.sessionDigest->data(), b.sessionDigest->size());
    else
        st.bind(at, std::optional<std::string>{});
    st.bind(at + 1, now);
}

// Whether the booking's session (if it names one) is its customer's.
bool sessionIsCustomers(Connection& c, const Booking& b, util::CivilSeconds now) {
    // A booking that names no session has nothing to compare and passes. One that does passes only
    // if the lookup gives exactly the booking's customer; no row or NULL counts as a mismatch.
    if (!b.sessionDigest) return true;
    static const std::string sql = "SELECT " + SessionStore::customerOfSession("?1", "?2");
    auto st = c.prepare(sql);
    bindSession(st, 1, b, now);
    return st.step() && !st.isNull(0) && st.integer(0) == b.customerId;
}

Error notTheirSession() { return Error{Refusal::forbidden, "not this customer's session"}; }

const Error kTaken{Refusal::taken, "该美疗师此时段不可预约，请重新选择"};

// PostgreSQL's exclusion constraint on a technician's orders that hold time: another booking of
// an overlapping slot committed after this one's check had read his time free.
bool overlapsAnotherOrder(const DatabaseError& e) { return e.sqlstate() == "23P01"; }

} // namespace

namespace {

Result<> startAllowed(CivilSeconds start, CivilSeconds now, const std::optional<StartWindow>& window) {
    if (start <= now) return Error{Refusal::invalid, "预约时间已过，请重新选择"};
    if (!window) return {};
    if (start - (now - now % util::kMinute) < window->lead)
        return Error{Refusal::invalid,
                     "预约时间太近，请至少提前" + std::to_string(window->lead / util::kMinute) + "分钟预约"};
    auto today = util::DateTime::fromSeconds(now).date().seconds();
    if (start > today + window->days * util::kDay + 2 * util::kHour)
        return Error{Refusal::invalid, "预约时间超出可预约范围，请重新选择"};
    return {};
}

} // namespace

Result<Price> OrderFlow::quote(std::int64_t customerId, Fen base, CivilSeconds start,
                               std::optional<std::int64_t> customerCouponId, const StartWindow& window) {
    auto now = clock_();
    // A page left open must not price a start the booking would refuse.
    if (auto allowed = startAllowed(start, now, window); !allowed.ok()) return allowed.error();
    // Without a coupon the price is the rules' alone.
    if (!customerCouponId) return priceOf(base, start, std::nullopt);
    return db_.read([&](Connection& c) -> Result<Price> {
        std::optional<CouponTerms> coupon;
        if (customerCouponId) {
            auto copy = viableCopy(c, customerId, *customerCouponId, now);
            if (!copy.ok()) return copy.error();
            coupon = *copy;
        }
        return priceOf(base, start, coupon);
    });
}

Result<json> OrderFlow::save(const Booking& b) {
    using R = Result<json>;
    auto now = clock_();
    // No overlap with another booking is the database's to keep: on SQLite writers take turns,
    // so the time read free below stays free until this commits; on PostgreSQL an exclusion
    // constraint refuses the second of two overlapping orders (even of two transactions that
    // both read the time free), and the copy of a coupon is locked while it is checked and used.
    // The rest it reads (the option, the address, the technician's working times, the session)
    // keeps no rule with a concurrent write: a booking that read them just before a change is
    // one that came first. So READ COMMITTED suffices, and no booking is refused and run again
    // for what a concurrent one read.
    return db_.writeLocking([&](Connection& c) -> R {
        // Everything the checks below need in one statement (a round trip each counts on a
        // database server): the option, the customer's address, the technician's working times
        // when he is active and offers the project, his city, whether one of his orders holds
        // the time, and the customer of the request's session.
        static const std::string kBookingFacts =
            std::string(
                "SELECT d.projectkk_id, d.minutes, d.price_fen, a.name, a.phone, a.addr, "
                "(SELECT t.work_time FROM technician t JOIN technician_project tp ON tp.technician_id = t.id "
                "AND tp.projectkk_id = d.projectkk_id WHERE t.id = ?4 AND t.active = 1), "
                "(SELECT t.city_id FROM technician t WHERE t.id = ?4), ") +
            TechnicianStore::busyCondition("?4", "?5 + d.minutes * 60", "?6", "?5") + ", " +
            SessionStore::customerOfSession("?7", "?8") +
            " FROM project d JOIN projectkk p ON p.id = d.projectkk_id "
            "LEFT JOIN address a ON a.id = ?3 AND a.customer_id = ?2 "
            "WHERE d.id = ?1 AND d.active = 1 AND p.active = 1";
        Option option{};
        Contact contact;
        std::optional<std::string> workTime, cityId;
        bool busy = false;
        {
            auto facts = c.prepare(kBookingFacts);
            facts.with(b.projectId, b.customerId, b.addressId, b.technicianId, b.start,
                       static_cast<std::int64_t>(b.start - kLongestOrderMinutes * kMinute));
            bindSession(facts, 7, b, now);
            if (!facts.step()) {
                if (!sessionIsCustomers(c, b, now)) return notTheirSession();
                return Error{Refusal::missing, "项目不存在"};
            }
            if (b.sessionDigest && (facts.isNull(9) || facts.integer(9) != b.customerId)) return notTheirSession();
            option = {facts.integer(0), static_cast<int>(facts.integer(1)), facts.integer(2)};
            if (facts.isNull(3)) return Error{Refusal::missing, "地址不存在"};
            contact = {facts.text(3), facts.text(4), facts.text(5)};
            workTime = facts.optText(6);
            cityId = facts.optText(7);
            busy = facts.integer(8) != 0;
        }
        if (auto allowed = startAllowed(b.start, now, b.window); !allowed.ok()) return allowed.error();
        if (!onGrid(b.start)) return Error{Refusal::invalid, "预约时间无效"};
        std::optional<CouponTerms> coupon;
        if (b.customerCouponId) {
            auto copy = viableCopy(c, b.customerId, *b.customerCouponId, now, true);
            if (!copy.ok()) return copy.error();
            coupon = *copy;
        }
        Price price = priceOf(option.priceFen, b.start, coupon);
        if (price.total != b.monyFen) return Error{Refusal::invalid, "订单金额有误，请重新计算价格"};
        if (!workTime || !worksAt(*workTime, b.start) || busy) return kTaken;
        Insert o;
        o.cityId = cityId;
        o.customerId = b.customerId;
        o.technicianId = b.technicianId;
        o.projectId = b.projectId;
        o.addressId = b.addressId;
        o.contact = contact;
        o.start = b.start;
        o.minutes = option.minutes;
        o.price = price;
        if (price.couponApplied) o.couponCopy = b.customerCouponId;
        o.isWeixin = b.isWeixin;
        std::int64_t id = 0;
        json record;
        try {
            record = insertOrderRecord(c, o, now, id, !o.couponCopy);
        } catch (const DatabaseError& e) {
            // PostgreSQL has voided the transaction: ending it rolls it back.
            if (overlapsAnotherOrder(e)) return kTaken;
            throw;
        }
        // A coupon whose least amount the order does not reach stays with the customer.
        if (o.couponCopy)
            c.prepare("UPDATE customer_coupon SET used = 1, used_order_id = ? WHERE id = ?")
                .with(id, *o.couponCopy)
                .run();
        return record;
    });
}

Result<json> OrderFlow::saveOnCall(const OnCallBooking& b) {
    using R = Result<json>;
    auto now = clock_();
    // Nothing it reads is written by another request: no technician's time, no coupon.
    return db_.writeLocking([&](Connection& c) -> R {
        auto option = loadOption(c, b.projectId);
        if (!option) return Error{Refusal::missing, "项目不存在"};
        auto contact = ownAddress(c, b.customerId, b.addressId);
        if (!contact) return Error{Refusal::missing, "地址不存在"};
        Price price = priceOf(option->priceFen, std::nullopt, std::nullopt);
        if (price.total != b.monyFen) return Error{Refusal::invalid, "订单金额有误"};
        auto city = c.prepare("SELECT city_id FROM customer WHERE id = ?");
        city.with(b.customerId);
        Insert o;
        o.cityId = city.step() ? city.optText(0) : std::nullopt;
        o.customerId = b.customerId;
        o.projectId = b.projectId;
        o.addressId = b.addressId;
        o.contact = *contact;
        o.minutes = option->minutes;
        o.price = price;
        o.onCall = true;
        std::int64_t id = 0;
        return insertOrderRecord(c, o, now, id, true);
    });
}

Result<> OrderFlow::payFromBalance(std::int64_t orderId) {
    return transition(db_, clock_, orderId, {-3}, "支付",
                      [&](Connection& c, const OrderRow& o, CivilSeconds now) -> Result<> {
                          if (!o.technicianId) return kNoTechnicianYet;
                          if (!debit(c, o.customerId, o.monyFen)) return Error{Refusal::insufficient, "余额不足"};
                          c.prepare("UPDATE orderform SET state = -1, paid_by = 'balance', paid_at = ? WHERE id = ?")
                              .with(now, orderId)
                              .run();
                          recordPayment(c, reference("order", orderId), o.customerId, orderId, "order", "balance",
                                        o.monyFen, "done", now);
                          return {};
                      });
}

Result<> OrderFlow::start(std::int64_t orderId, CivilSeconds lead) {
    return transition(
        db_, clock_, orderId, {-1}, "开始服务", [&](Connection& c, const OrderRow& o, CivilSeconds now) -> Result<> {
            // Read inside the transaction that starts it, so two starts at once cannot both pass.
            if (o.technicianId && serving(c, *o.technicianId)) return Error{Refusal::taken, "您有正在服务的订单"};
            // Started a day early, the order could no longer be cancelled and the technician's
            // clients would show a service in the future.
            if (o.startAt && now < *o.startAt - lead)
                return Error{Refusal::invalid, "预约时间前" + std::to_string(lead / kMinute) + "分钟内才能开始服务"};
            c.prepare("UPDATE orderform SET state = 0, started_at = ? WHERE id = ?").with(now, orderId).run();
            return {};
        });
}

Result<> OrderFlow::finish(std::int64_t orderId, Fen addMoneyFen) {
    return transition(db_, clock_, orderId, {0}, "完成服务",
                      [&](Connection& c, const OrderRow& o, CivilSeconds now) -> Result<> {
                          std::optional<Fen> add;
                          // Zero or less means nothing is added: finish with 0 gives state 1 and a
                          // NULL amount, finish with 5000 gives state 2 until the 5000 is paid.
                          if (addMoneyFen > 0) add = addMoneyFen;
                          c.prepare("UPDATE orderform SET state = ?, add_money_fen = ?, finished_at = ? WHERE id = ?")
                              .with(add ? 2 : 1, add, now, orderId)
                              .run();
                          // Counted when the service ends, not when the added amount is paid, so
                          // paying it later must not count again. An order without a technician is
                          // skipped.
                          if (o.technicianId)
                              c.prepare("UPDATE technician SET order_count = order_count + 1 WHERE id = ?")
                                  .with(*o.technicianId)
                                  .run();
                          return {};
                      });
}

Result<> OrderFlow::payAddMoneyFromBalance(std::int64_t orderId) {
    return transition(
        db_, clock_, orderId, {2}, "支付追加金额", [&](Connection& c, const OrderRow& o, CivilSeconds now) -> Result<> {
            // Takes the amount finish stored, not one from the caller. It is recorded under its
            // own reference, apart from the order's first payment.
            Fen add = o.addMoneyFen.value_or(0);
            if (!debit(c, o.customerId, add)) return Error{Refusal::insufficient, "余额不足"};
            c.prepare("UPDATE orderform SET state = 1, add_paid_at = ? WHERE id = ?").with(now, orderId).run();
            recordPayment(c, reference("addMoney", orderId), o.customerId, orderId, "addMoney", "balance", add, "done",
                          now);
            return {};
        });
}

Result<> OrderFlow::cancel(std::int64_t orderId) {
    return transition(
        db_, clock_, orderId, {-3, -1}, "取消", [&](Connection& c, const OrderRow& o, CivilSeconds now) -> Result<> {
            c.prepare("UPDATE orderform SET state = -2, cancelled_at = ? WHERE id = ?").with(now, orderId).run();
            // o still holds the state read before the UPDATE above, which is how a paid order is
            // recognised. An unpaid one has nothing to give back and gets no refund row.
            if (o.state == -1) {
                // A balance payment goes back to the balance; an online one goes back through the
                // payment service, which is recorded here for it.
                bool balance = o.paidBy.value_or("") == "balance";
                if (balance) credit(c, o.customerId, o.monyFen);
                recordPayment(c, reference("refund", orderId), o.customerId, orderId, "refund",
                              balance ? "balance" : "online", o.monyFen, "done", now);
            }
            // Applies to paid and unpaid orders, since save marks the coupon used before any
            // payment. The test on used_order_id releases the copy only while it is still tied to
            // this order.
            if (o.couponCopy)
                c.prepare(
                     "UPDATE customer_coupon SET used = 0, used_order_id = NULL WHERE id = ? AND used_order_id = ?")
                    .with(*o.couponCopy, orderId)
                    .run();
            return {};
        });
}

Result<json> OrderFlow::reschedule(const Reschedule& r) {
    using R = Result<json>;
    auto now = clock_();
    // The order's own row is left out of the overlap check: it may move into time it holds. On
    // PostgreSQL the exclusion constraint refuses a move that a concurrent booking of the same
    // time committed first, as it refuses the second of two bookings.
    static const std::string kFacts =
        "SELECT m.base_fen, m.surcharge_fen, "
        "(SELECT t.work_time FROM technician t WHERE t.id = m.technician_id AND t.active = 1), " +
        TechnicianStore::busyCondition("m.technician_id", "?2 + m.minutes * 60", "?3", "?2", "m.id") +
        " FROM orderform m WHERE m.id = ?1";
    return db_.write([&](Connection& c) -> R {
        auto o = loadOrder(c, r.orderId);
        if (!o) return kNoOrder;
        if (o->state != -1) return refusedIn(o->state, "改期");
        if (!o->technicianId || !o->startAt) return Error{Refusal::state, "该订单尚未安排美疗师，不能改期"};
        if (*o->startAt != r.from) return Error{Refusal::state, "订单时间已变更，请刷新后重试"};
        if (r.to == r.from) return Error{Refusal::invalid, "新的预约时间与原时间相同"};
        if (auto allowed = startAllowed(r.to, now, r.window); !allowed.ok()) return allowed.error();
        if (!onGrid(r.to)) return Error{Refusal::invalid, "预约时间无效"};
        auto facts = c.prepare(kFacts);
        facts.with(r.orderId, r.to, static_cast<std::int64_t>(r.to - kLongestOrderMinutes * kMinute));
        if (!facts.step()) return kNoOrder;
        Fen base = facts.integer(0), surcharge = facts.integer(1);
        auto workTime = facts.optText(2);
        bool busy = facts.integer(3) != 0;
        if (!workTime || !worksAt(*workTime, r.to) || busy) return kTaken;
        // The order is paid: a move that would change what it costs (into or out of the night's
        // surcharge) is a new booking.
        if (priceOf(base, r.to, std::nullopt).surcharge != surcharge)
            return Error{Refusal::invalid, "新时间的价格与原订单不同，请取消后重新预约"};
        try {
            c.prepare("UPDATE orderform SET start_at = ? WHERE id = ?").with(r.to, r.orderId).run();
        } catch (const DatabaseError& e) {
            // PostgreSQL has voided the transaction: ending it rolls it back.
            if (overlapsAnotherOrder(e)) return kTaken;
            throw;
        }
        c.prepare(
             "INSERT INTO orderform_reschedule (orderform_id, old_start_at, new_start_at, created_at) "
             "VALUES (?, ?, ?, ?)")
            .with(r.orderId, r.from, r.to, now)
            .run();
        return OrderStore::record(c, r.orderId).value();
    });
}

Result<PaymentPage> OrderFlow::openOrderPayment(std::int64_t orderId, CivilSeconds lifetime) {
    using R = Result<PaymentPage>;
    auto now = clock_();
    return db_.write([&](Connection& c) -> R {
        auto o = loadOrder(c, orderId);
        if (!o) return kNoOrder;
        PaymentPage p;
        if (o->state == -3) {
            if (!o->technicianId) return kNoTechnicianYet;
            p.kind = "order";
            p.amountFen = o->monyFen;
        } else if (o->state == 2) {
            p.kind = "addMoney";
            p.amountFen = o->addMoneyFen.value_or(0);
        } else {
            return Error{Refusal::state, stateText(o->state) + "，无需支付"};
        }
        auto st = c.prepare("SELECT order_num FROM orderform WHERE id = ?");
        st.with(orderId);
        if (st.step()) p.orderNum = st.text(0);
        p.token = newToken();
        openPending(c, p, o->customerId, orderId, now, lifetime);
        return p;
    });
}

Result<PaymentPage> OrderFlow::openRecharge(std::int64_t customerId, Fen amountFen, CivilSeconds lifetime) {
    using R = Result<PaymentPage>;
    auto now = clock_();
    if (auto fault = wire::rechargeFault(amountFen); fault != wire::RechargeFault::none)
        return Error{Refusal::invalid, wire::rechargeCause(fault)};
    return db_.write([&](Connection& c) -> R {
        auto st = c.prepare("SELECT 1 FROM customer WHERE id = ?");
        st.with(customerId);
        if (!st.step()) return Error{Refusal::missing, "用户不存在"};
        PaymentPage p;
        p.kind = "recharge";
        p.amountFen = amountFen;
        p.token = newToken();
        openPending(c, p, customerId, std::nullopt, now, lifetime);
        return p;
    });
}

Result<PaymentPage> OrderFlow::pendingPayment(const std::string& token) {
    using R = Result<PaymentPage>;
    auto now = clock_();
    if (!looksLikeToken(token)) return kNoPayment;
    return db_.read([&](Connection& c) -> R {
        auto st = c.prepare(
            "SELECT p.kind, p.amount_fen, o.order_num FROM payment p LEFT JOIN orderform o ON o.id = p.orderform_id "
            "WHERE p.reference = ? AND p.method = 'online' AND p.state = 'pending' AND p.expires_at > ?");
        st.with(onlineReference(token), now);
        if (!st.step()) return kNoPayment;
        PaymentPage p;
        p.token = token;
        p.kind = st.text(0);
        p.amountFen = st.integer(1);
        p.orderNum = st.optText(2).value_or("");
        return p;
    });
}

Result<PaymentDone> OrderFlow::confirmPayment(const std::string& token) {
    using R = Result<PaymentDone>;
    auto now = clock_();
    if (!looksLikeToken(token)) return kNoPayment;
    return db_.write([&](Connection& c) -> R {
        auto st = c.prepare(
            "SELECT id, customer_id, orderform_id, kind, amount_fen, state, coalesce(expires_at, 0) FROM payment "
            "WHERE reference = ? AND method = 'online'");
        st.with(onlineReference(token));
        if (!st.step()) return kNoPayment;
        std::int64_t paymentId = st.integer(0), customerId = st.integer(1);
        auto orderId = st.optInteger(2);
        PaymentDone done{st.text(3), st.integer(4), false, orderId};
        std::string state = st.text(5);
        if (state == "done") {
            done.already = true;
            return done;
        }
        if (state != "pending") return Error{Refusal::state, "该支付已取消"};
        if (st.integer(6) <= now) return kNoPayment;
        auto voidIt = [&] {
            c.prepare("UPDATE payment SET state = 'cancelled', done_at = ? WHERE id = ?").with(now, paymentId).run();
        };
        if (done.kind == "recharge") {
            credit(c, customerId, done.amountFen);
        } else {
            auto o = orderId ? loadOrder(c, *orderId) : std::nullopt;
            if (!o) {
                voidIt();
                return kNoOrder;
            }
            // The order may have been paid or cancelled another way since the page opened.
            bool order = done.kind == "order";
            if (order ? (o->state != -3 || o->monyFen != done.amountFen || !o->technicianId)
                      : (o->state != 2 || o->addMoneyFen.value_or(0) != done.amountFen)) {
                voidIt();
                return Error{Refusal::state, stateText(o->state) + "，本次未扣款"};
            }
            if (order)
                c.prepare("UPDATE orderform SET state = -1, paid_by = 'online', paid_at = ? WHERE id = ?")
                    .with(now, *orderId)
                    .run();
            else
                c.prepare("UPDATE orderform SET state = 1, add_paid_at = ? WHERE id = ?").with(now, *orderId).run();
        }
        c.prepare("UPDATE payment SET state = 'done', done_at = ? WHERE id = ?").with(now, paymentId).run();
        return done;
    });
}

Result<PaymentDone> OrderFlow::cancelPayment(const std::string& token) {
    using R = Result<PaymentDone>;
    auto now = clock_();
    if (!looksLikeToken(token)) return kNoPayment;
    return db_.write([&](Connection& c) -> R {
        auto st = c.prepare(
            "SELECT id, orderform_id, kind, amount_fen, state FROM payment WHERE reference = ? AND method = 'online'");
        st.with(onlineReference(token));
        if (!st.step()) return kNoPayment;
        PaymentDone done{st.text(2), st.integer(3), false, st.optInteger(1)};
        std::string state = st.text(4);
        // A finished payment is not undone here; for a paid order that has not started, cancel
        // gives the money back.
        if (state == "done") return Error{Refusal::state, "支付已完成，不能取消"};
        done.already = state == "cancelled";
        // The test on pending keeps the first done_at when the page is cancelled twice; the second
        // call just reports already. The order is not touched and can be paid through a new page.
        c.prepare("UPDATE payment SET state = 'cancelled', done_at = ? WHERE id = ? AND state = 'pending'")
            .with(now, st.integer(0))
            .run();
        return done;
    });
}

} // namespace orvessa::store
