#include "store/AccountWrites.h"

#include "store/CouponStore.h"

namespace orvessa::store {

using namespace util;

namespace {

// Asks the same question as AccountStore::phoneInUse, but on the caller's connection, so the
// answer belongs to the transaction that then inserts the account. Inactive technicians count too,
// so their numbers cannot be registered again as customers.
bool phoneTaken(Connection& c, const std::string& phone) {
    auto st = c.prepare(
        "SELECT EXISTS (SELECT 1 FROM customer WHERE phone = ?1) OR EXISTS (SELECT 1 FROM technician WHERE phone = "
        "?1)");
    st.bind(1, phone);
    return st.step() && st.integer(0) != 0;
}

bool cityKnown(Connection& c, const std::string& cityId) {
    auto st = c.prepare("SELECT 1 FROM city WHERE id = ?");
    st.with(cityId);
    return st.step();
}

Error codeRefusal(CodeCheck check) {
    return check == CodeCheck::wrong ? Error{Refusal::invalid, kWrongCode}
                                     : Error{Refusal::expired, "验证码已失效，请重新获取"};
}

} // namespace

Result<> AccountWrites::regist(const Registration& r) {
    auto now = clock_();
    return db_.write([&](Connection& c) -> Result<> {
        if (phoneTaken(c, r.phone)) return Error{Refusal::taken, "该手机号已注册"};
        if (!cityKnown(c, r.cityId)) return Error{Refusal::invalid, "暂未开通该城市"};
        // The code comes last because checking it has a cost: it is used up or charged a try. A
        // taken phone or an unknown city is refused before that, and the customer can use the same
        // code again after correcting the input.
        auto check = sms_.useCode(c, r.phone, "regist", r.code, now);
        if (check != CodeCheck::ok) return codeRefusal(check);
        c.prepare(
             "INSERT INTO customer (phone, password_hash, sex, city_id, invited_code, created_at) VALUES (?, ?, ?, ?, "
             "?, ?)")
            .with(r.phone, r.passwordHash, r.sex, r.cityId, r.invitedCode, now)
            .run();
        return {};
    });
}

Result<SessionUser> AccountWrites::resetPassword(const std::string& phone, const std::string& passwordHash,
                                                 const std::string& code) {
    using R = Result<SessionUser>;
    auto now = clock_();
    return db_.write([&](Connection& c) -> R {
        // The lookup order matches AccountStore::findLogin, customer first and then active
        // technician, so the password is set on the account that a login with this phone would
        // find.
        std::optional<SessionUser> user;
        {
            auto st = c.prepare("SELECT id FROM customer WHERE phone = ?");
            st.with(phone);
            if (st.step()) user = SessionUser{Role::customer, st.integer(0)};
        }
        if (!user) {
            auto st = c.prepare("SELECT id FROM technician WHERE phone = ? AND active = 1");
            st.with(phone);
            if (st.step()) user = SessionUser{Role::technician, st.integer(0)};
        }
        if (!user) return Error{Refusal::missing, "该手机号尚未注册"};
        // The purpose "reset" differs from the "regist" of a registration. As there, the code is
        // tried only once an account is known to exist.
        auto check = sms_.useCode(c, phone, "reset", code, now);
        if (check != CodeCheck::ok) return codeRefusal(check);
        c.prepare(user->role == Role::customer ? "UPDATE customer SET password_hash = ? WHERE id = ?"
                                               : "UPDATE technician SET password_hash = ? WHERE id = ?")
            .with(passwordHash, user->id)
            .run();
        // Runs on the same connection and with the same time as the code check, so the note
        // belongs to the transaction that sets the new hash.
        SmsStore::notePasswordChanged(c, phone, now);
        return *user;
    });
}

// Overwrites all three columns on each call, so the caller has to pass the current value of
// whatever should stay the same.
Result<> AccountWrites::personalSetting(std::int64_t customerId, const std::optional<std::string>& name,
                                        const std::string& sex, const std::string& cityId) {
    return db_.write([&](Connection& c) -> Result<> {
        if (!cityKnown(c, cityId)) return Error{Refusal::invalid, "暂未开通该城市"};
        c.prepare("UPDATE customer SET name = ?, sex = ?, city_id = ? WHERE id = ?")
            .with(name, sex, cityId, customerId)
            .run();
        // The update counts the rows its WHERE matched, even if the values stay the same, so
        // anything but 1 means there is no such customer.
        if (c.changes() != 1) return Error{Refusal::missing, "用户不存在"};
        return {};
    });
}

// The old path has to be read before the update overwrites it, and in the same transaction, so
// that two uploads in a row each get back the path they really replaced. An unknown customer and
// one without a photo both give nullopt.
std::optional<std::string> AccountWrites::setPhoto(std::int64_t customerId, const std::string& path) {
    return db_.write([&](Connection& c) {
        auto st = c.prepare("SELECT photo FROM customer WHERE id = ?");
        st.with(customerId);
        std::optional<std::string> old = st.step() ? st.optText(0) : std::nullopt;
        c.prepare("UPDATE customer SET photo = ? WHERE id = ?").with(path, customerId).run();
        return old;
    });
}

Result<> AccountWrites::addCouponByCode(std::int64_t customerId, const std::string& code) {
    auto now = clock_();
    return db_.write([&](Connection& c) -> Result<> {
        auto st = c.prepare("SELECT id, end_time, valid_days FROM coupons WHERE code = ? AND active = 1");
        st.with(code);
        if (!st.step()) return Error{Refusal::missing, kNoCouponCode};
        auto kind = st.integer(0);
        auto end = st.integer(1);
        if (end < now) return Error{Refusal::expired, "优惠券已过期"};
        std::optional<int> days;
        if (auto d = st.optInteger(2)) days = static_cast<int>(*d);
        auto copyEnd = CouponStore::copyEnd(now, days, end);
        c.prepare(
             "INSERT INTO customer_coupon (customer_id, coupons_id, end_time, used, created_at) VALUES (?, ?, ?, 0, ?) "
             "ON CONFLICT (customer_id, coupons_id) DO NOTHING")
            .with(customerId, kind, copyEnd, now)
            .run();
        if (c.changes() != 1) return Error{Refusal::taken, "您已领取过该优惠券"};
        return {};
    });
}

void AccountWrites::addAddress(std::int64_t customerId, const std::string& name, const std::string& phone,
                               const std::string& addr) {
    auto now = clock_();
    db_.write([&](Connection& c) {
        c.prepare("INSERT INTO address (customer_id, name, phone, addr, created_at) VALUES (?, ?, ?, ?, ?)")
            .with(customerId, name, phone, addr, now)
            .run();
    });
}

// Ownership is tested in the WHERE clause itself, so another customer's address gets the same
// answer as one that does not exist, and neither is changed. deleteAddress works the same way.
Result<> AccountWrites::updateAddress(std::int64_t customerId, std::int64_t addressId, const std::string& name,
                                      const std::string& phone, const std::string& addr) {
    return db_.write([&](Connection& c) -> Result<> {
        c.prepare("UPDATE address SET name = ?, phone = ?, addr = ? WHERE id = ? AND customer_id = ?")
            .with(name, phone, addr, addressId, customerId)
            .run();
        if (c.changes() != 1) return Error{Refusal::missing, "地址不存在"};
        return {};
    });
}

Result<> AccountWrites::deleteAddress(std::int64_t customerId, std::int64_t addressId) {
    return db_.write([&](Connection& c) -> Result<> {
        c.prepare("DELETE FROM address WHERE id = ? AND customer_id = ?").with(addressId, customerId).run();
        if (c.changes() != 1) return Error{Refusal::missing, "地址不存在"};
        return {};
    });
}

Result<> AccountWrites::collectProject(std::int64_t customerId, std::int64_t projectkkId) {
    auto now = clock_();
    return db_.write([&](Connection& c) -> Result<> {
        auto st = c.prepare("SELECT 1 FROM projectkk WHERE id = ? AND active = 1");
        st.with(projectkkId);
        if (!st.step()) return Error{Refusal::missing, "项目不存在"};
        // Adding a favourite twice leaves one.
        c.prepare(
             "INSERT INTO collection_project (customer_id, projectkk_id, created_at) VALUES (?, ?, ?) "
             "ON CONFLICT DO NOTHING")
            .with(customerId, projectkkId, now)
            .run();
        return {};
    });
}

// Only an active technician can be added; adding one again succeeds and keeps the first
// created_at, by which favourites can be ordered.
Result<> AccountWrites::collectTechnician(std::int64_t customerId, std::int64_t technicianId) {
    auto now = clock_();
    return db_.write([&](Connection& c) -> Result<> {
        auto st = c.prepare("SELECT 1 FROM technician WHERE id = ? AND active = 1");
        st.with(technicianId);
        if (!st.step()) return Error{Refusal::missing, "美疗师不存在"};
        c.prepare(
             "INSERT INTO collection_technician (customer_id, technician_id, created_at) VALUES (?, ?, ?) "
             "ON CONFLICT DO NOTHING")
            .with(customerId, technicianId, now)
            .run();
        return {};
    });
}

// Removing a favourite that is not there is no error. The project is not checked for being active,
// so one that has since left the catalogue can still be removed.
void AccountWrites::uncollectProject(std::int64_t customerId, std::int64_t projectkkId) {
    db_.write([&](Connection& c) {
        c.prepare("DELETE FROM collection_project WHERE customer_id = ? AND projectkk_id = ?")
            .with(customerId, projectkkId)
            .run();
    });
}

void AccountWrites::uncollectTechnician(std::int64_t customerId, std::int64_t technicianId) {
    db_.write([&](Connection& c) {
        c.prepare("DELETE FROM collection_technician WHERE customer_id = ? AND technician_id = ?")
            .with(customerId, technicianId)
            .run();
    });
}

Result<> AccountWrites::addReview(const Review& r) {
    auto now = clock_();
    return db_.write([&](Connection& c) -> Result<> {
        auto st = c.prepare("SELECT customer_id, technician_id, state FROM orderform WHERE id = ?");
        st.with(r.orderId);
        // step has to succeed before the column is read, and || keeps that order. Another
        // customer's order is answered as missing.
        if (!st.step() || st.integer(0) != r.customerId) return Error{Refusal::missing, "订单不存在"};
        // An order without a technician reads as nullopt, which equals no id, so it is refused
        // here as well.
        if (st.optInteger(1) != std::optional<std::int64_t>(r.technicianId))
            return Error{Refusal::forbidden, "美疗师与订单不符"};
        if (st.integer(2) != 1) return Error{Refusal::state, "订单完成后才能评价"};
        // One review per order: the lookup goes by order id alone and shares the transaction with
        // the insert below.
        auto has = c.prepare("SELECT 1 FROM comment WHERE orderform_id = ?");
        has.with(r.orderId);
        if (has.step()) return Error{Refusal::taken, "该订单已评价"};
        c.prepare(
             "INSERT INTO comment (orderform_id, customer_id, technician_id, comment, credit, major, time_keeping, "
             "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .with(r.orderId, r.customerId, r.technicianId, r.comment, r.credit, r.major, r.timeKeeping, now)
            .run();
        return {};
    });
}

void AccountWrites::addFeedback(std::int64_t customerId, const std::string& text) {
    auto now = clock_();
    db_.write([&](Connection& c) {
        c.prepare("INSERT INTO feedback (customer_id, text, created_at) VALUES (?, ?, ?)")
            .with(customerId, text, now)
            .run();
    });
}

// Position and time are written together, so position_at tells the age of exactly these
// coordinates. An unknown id changes nothing and is not reported.
void AccountWrites::setTechnicianPosition(std::int64_t technicianId, LngLat sensor) {
    auto now = clock_();
    db_.write([&](Connection& c) {
        c.prepare("UPDATE technician SET longitude = ?, latitude = ?, position_at = ? WHERE id = ?")
            .with(sensor.lng, sensor.lat, now, technicianId)
            .run();
    });
}

} // namespace orvessa::store
