/*
 * Writes records as single-row INSERTs on the connection passed in. Nothing here opens or commits
 * a transaction, so the caller decides what belongs together. Parent rows go in first, because
 * their ids feed later calls: the id from kind goes into projectkk, whose id goes into project and
 * technicianProject, and an order needs the ids of a customer and a project. Values are stored as
 * given, with few conversions, and a column left out of an INSERT takes the table's default.
 */
#include "store/SeedStore.h"

namespace orvessa::store {

// The id is a string the caller picks, so there is nothing to read back. Districts, technicians,
// customers and orders refer to the city by that same string.
void SeedStore::city(Connection& c, const std::string& id, const std::string& name, double lng, double lat, int seq) {
    c.prepare("INSERT INTO city (id, name, longitude, latitude, sequence) VALUES (?, ?, ?, ?, ?)")
        .with(id, name, lng, lat, seq)
        .run();
}

void SeedStore::district(Connection& c, const std::string& cityId, const std::string& name, double lng, double lat) {
    c.prepare("INSERT INTO district (city_id, name, longitude, latitude) VALUES (?, ?, ?, ?)")
        .with(cityId, name, lng, lat)
        .run();
}

std::int64_t SeedStore::kind(Connection& c, const std::string& name, const std::string& picture, int seq) {
    c.prepare("INSERT INTO kind (name, picture, sequence) VALUES (?, ?, ?)").with(name, picture, seq).run();
    // Read on the same connection straight after the insert, before another insert on it can
    // replace the value.
    return c.lastInsertId();
}

// kindId is the value kind returned, so both the city and the kind are inserted before this link.
void SeedStore::cityKind(Connection& c, const std::string& cityId, std::int64_t kindId) {
    c.prepare("INSERT INTO city_kind (city_id, kind_id) VALUES (?, ?)").with(cityId, kindId).run();
}

// The returned id is what project, technicianProject and collectProject take.
std::int64_t SeedStore::projectkk(Connection& c, std::int64_t kindId, const std::string& name,
                                  const std::string& weipic, const std::string& picture, const std::string& description,
                                  int seq) {
    c.prepare(
         "INSERT INTO projectkk (kind_id, name, weipic, picture, description_text, sequence) VALUES (?, ?, ?, ?, ?, ?)")
        .with(kindId, name, weipic, picture, description, seq)
        .run();
    return c.lastInsertId();
}

// Length and price belong to this row and not to the projectkk, so offering 60 and 90 minutes
// takes two calls with the same projectkkId. An order's projectId is the id returned here.
std::int64_t SeedStore::project(Connection& c, std::int64_t projectkkId, int minutes, std::int64_t priceFen) {
    c.prepare("INSERT INTO project (projectkk_id, minutes, price_fen) VALUES (?, ?, ?)")
        .with(projectkkId, minutes, priceFen)
        .run();
    return c.lastInsertId();
}

std::int64_t SeedStore::technician(Connection& c, const NewTechnician& t, util::CivilSeconds now) {
    // now fills both position_at and created_at, so the given coordinates count as known from the
    // moment of the insert. An empty introduce is stored as NULL; the other plain strings go in
    // even when empty.
    c.prepare(
         "INSERT INTO technician (phone, password_hash, name, photo, star_level, order_count, introduce, server_range, "
         "work_time, city_id, longitude, latitude, position_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
         "?, ?, ?)")
        .with(t.phone, t.passwordHash, t.name, t.photo, t.starLevel, t.orderCount,
              t.introduce.empty() ? std::optional<std::string>() : std::optional<std::string>(t.introduce),
              t.serverRange, t.workTime, t.cityId, t.longitude, t.latitude, now, now)
        .run();
    return c.lastInsertId();
}

// The link names a projectkk, so it says nothing about a particular length or price.
void SeedStore::technicianProject(Connection& c, std::int64_t technicianId, std::int64_t projectkkId) {
    c.prepare("INSERT INTO technician_project (technician_id, projectkk_id) VALUES (?, ?)")
        .with(technicianId, projectkkId)
        .run();
}

// balanceFen is written straight into the customer's row; no payment or other record is made to
// account for it.
std::int64_t SeedStore::customer(Connection& c, const NewCustomer& cu, util::CivilSeconds now) {
    c.prepare(
         "INSERT INTO customer (phone, password_hash, name, sex, city_id, balance_fen, photo, created_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .with(cu.phone, cu.passwordHash, cu.name, cu.sex, cu.cityId, cu.balanceFen, cu.photo, now)
        .run();
    return c.lastInsertId();
}

// Orders carry their own contact name, phone and addr beside the address id, so a caller that
// builds an order from this address passes those texts again.
std::int64_t SeedStore::address(Connection& c, std::int64_t customerId, const std::string& name,
                                const std::string& phone, const std::string& addr, util::CivilSeconds now) {
    c.prepare("INSERT INTO address (customer_id, name, phone, addr, created_at) VALUES (?, ?, ?, ?, ?)")
        .with(customerId, name, phone, addr, now)
        .run();
    return c.lastInsertId();
}

std::int64_t SeedStore::coupons(Connection& c, const NewCoupons& k) {
    auto st = c.prepare(
        "INSERT INTO coupons (code, name, type, value_fen, rate_permille, lmt_fen, end_time, valid_days) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // Only the column that fits the type is filled: type 0 with valueFen 2000 stores 2000 and a
    // NULL rate, while another type stores the rate and a NULL value.
    st.with(k.code, k.name, k.type, k.type == 0 ? std::optional<std::int64_t>(k.valueFen) : std::nullopt,
            k.type == 0 ? std::nullopt : std::optional<int>(k.ratePermille), k.lmtFen, k.endTime, k.validDays);
    st.run();
    return c.lastInsertId();
}

// endTime is not worked out from the end_time or valid_days of the coupons row; the caller passes
// the final date, or nullopt for NULL.
std::int64_t SeedStore::customerCoupon(Connection& c, std::int64_t customerId, std::int64_t couponsId,
                                       std::optional<util::CivilSeconds> endTime, bool used, util::CivilSeconds now) {
    c.prepare(
         "INSERT INTO customer_coupon (customer_id, coupons_id, end_time, used, created_at) VALUES (?, ?, ?, ?, ?)")
        .with(customerId, couponsId, endTime, used ? 1 : 0, now)
        .run();
    return c.lastInsertId();
}

// Only the order row is written: no balance is charged, the coupon in customerCouponId is not
// marked used, and the amounts are not checked against each other. A caller who wants consistent
// data passes figures that agree, such as base 10000, surcharge 2500, discount 2000 and mony
// 10500.
std::int64_t SeedStore::order(Connection& c, const NewOrder& o) {
    // Values are bound by position, so a new column needs its name, its placeholder and its value
    // added at the same place in all three lists.
    c.prepare(
         "INSERT INTO orderform (order_num, customer_id, technician_id, project_id, address_id, city_id, contact_name, "
         "contact_phone, addr, remark, start_at, minutes, base_fen, surcharge_fen, discount_fen, mony_fen, "
         "add_money_fen, "
         "customer_coupon_id, on_call, state, paid_by, created_at, paid_at, started_at, finished_at, cancelled_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(o.orderNum, o.customerId, o.technicianId, o.projectId, o.addressId, o.cityId, o.contactName,
              o.contactPhone, o.addr, o.remark, o.startAt, o.minutes, o.baseFen, o.surchargeFen, o.discountFen,
              o.monyFen, o.addMoneyFen, o.customerCouponId, o.onCall ? 1 : 0, o.state, o.paidBy, o.createdAt, o.paidAt,
              o.startedAt, o.finishedAt, o.cancelledAt)
        .run();
    return c.lastInsertId();
}

// customerId and technicianId are not compared with the order's, so the caller passes the same two
// ids the order holds.
std::int64_t SeedStore::comment(Connection& c, std::int64_t orderId, std::int64_t customerId, std::int64_t technicianId,
                                const std::string& text, int credit, int major, int timeKeeping,
                                util::CivilSeconds at) {
    c.prepare(
         "INSERT INTO comment (orderform_id, customer_id, technician_id, comment, credit, major, time_keeping, "
         "created_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .with(orderId, customerId, technicianId, text, credit, major, timeKeeping, at)
        .run();
    return c.lastInsertId();
}

std::int64_t SeedStore::notice(Connection& c, const std::string& title, const std::string& description,
                               const std::string& picture, int seq, util::CivilSeconds now) {
    c.prepare("INSERT INTO notice (title, description_text, picture, sequence, created_at) VALUES (?, ?, ?, ?, ?)")
        .with(title, description, picture, seq, now)
        .run();
    return c.lastInsertId();
}

// isStatic goes into the column as the int it is, unlike used and onCall elsewhere, which are
// bools turned into 1 or 0.
std::int64_t SeedStore::picture(Connection& c, int type, const std::string& url, int isStatic,
                                const std::string& picurl, int seq) {
    c.prepare("INSERT INTO picture (type, url, is_static, picurl, sequence) VALUES (?, ?, ?, ?, ?)")
        .with(type, url, isStatic, picurl, seq)
        .run();
    return c.lastInsertId();
}

// The time comes from the caller, so a favourite can be given a past date.
void SeedStore::collectProject(Connection& c, std::int64_t customerId, std::int64_t projectkkId,
                               util::CivilSeconds at) {
    c.prepare("INSERT INTO collection_project (customer_id, projectkk_id, created_at) VALUES (?, ?, ?)")
        .with(customerId, projectkkId, at)
        .run();
}

// Kept in its own table, apart from the favourites that collectProject writes.
void SeedStore::collectTechnician(Connection& c, std::int64_t customerId, std::int64_t technicianId,
                                  util::CivilSeconds at) {
    c.prepare("INSERT INTO collection_technician (customer_id, technician_id, created_at) VALUES (?, ?, ?)")
        .with(customerId, technicianId, at)
        .run();
}

} // namespace orvessa::store
