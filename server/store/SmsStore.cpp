#include "store/SmsStore.h"

#include "util/Secrets.h"

namespace orvessa::store {

namespace {

constexpr const char* kChangedPurpose = "passwordChanged";

// Codes are kept as digests bound to their number.
std::string codeDigest(const std::string& phone, const std::string& code) {
    return util::digestHex(phone + ":" + code);
}

} // namespace

std::int64_t SmsStore::insert(Connection& c, const NewText& t, util::CivilSeconds now) {
    std::optional<std::string> kind;
    std::optional<std::int64_t> who;
    if (t.sender) {
        kind = roleName(t.sender->role);
        who = t.sender->id;
    }
    c.prepare(
         "INSERT INTO sms_outbox (phone, msg, template, sender_kind, sender_id, created_at) VALUES (?, ?, ?, ?, ?, ?)")
        .with(t.phone, t.msg, t.templateName, kind, who, now)
        .run();
    return c.lastInsertId();
}

Relay SmsStore::queueCode(const NewText& t, const std::string& code, const std::string& purpose, std::int64_t& id) {
    auto now = clock_();
    return db_.write([&](Connection& c) {
        auto st = c.prepare(
            "SELECT coalesce(max(created_at), -1), count(*) FROM sms_outbox "
            "WHERE phone = ? AND template IN ('registrationCode', 'resetCode') AND created_at > ?");
        st.with(t.phone, now - util::kHour);
        st.step();
        auto last = st.integer(0);
        auto count = st.integer(1);
        if (last >= 0 && now - last < kCodeGap) return Relay::tooSoon;
        if (count >= kCodesPerHour) return Relay::tooMany;
        id = insert(c, t, now);
        c.prepare(
             "INSERT INTO sms_code (phone, code_hash, purpose, created_at, expires_at, tries_left, used) "
             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0) ON CONFLICT (phone) DO UPDATE SET code_hash = ?2, purpose = ?3, "
             "created_at = ?4, expires_at = ?5, tries_left = ?6, used = 0")
            .with(t.phone, codeDigest(t.phone, code), purpose, now, now + kCodeLifetime, kCodeTries)
            .run();
        return Relay::queued;
    });
}

Relay SmsStore::queuePasswordChanged(const NewText& t, std::int64_t& id) {
    auto now = clock_();
    return db_.write([&](Connection& c) {
        c.prepare("UPDATE sms_code SET used = 1 WHERE phone = ? AND purpose = ? AND used = 0 AND expires_at > ?")
            .with(t.phone, kChangedPurpose, now)
            .run();
        if (c.changes() == 0) return Relay::notAllowed;
        id = insert(c, t, now);
        return Relay::queued;
    });
}

std::int64_t SmsStore::queue(const NewText& t) {
    auto now = clock_();
    return db_.write([&](Connection& c) { return insert(c, t, now); });
}

void SmsStore::markDelivered(std::int64_t id, bool sent) {
    auto now = clock_();
    db_.write([&](Connection& c) {
        c.prepare("UPDATE sms_outbox SET state = ?, sent_at = ? WHERE id = ?")
            .with(sent ? "sent" : "failed", now, id)
            .run();
    });
}

std::vector<OutboxRow> SmsStore::recent(int limit) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT id, phone, msg, template, state, sender_kind, sender_id, created_at, sent_at FROM sms_outbox "
        "ORDER BY id DESC LIMIT ?");
    st.with(limit);
    std::vector<OutboxRow> rows;
    while (st.step())
        rows.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4), st.optText(5), st.optInteger(6),
                        st.integer(7), st.optInteger(8)});
    return rows;
}

bool SmsStore::codeWaiting(const std::string& phone, const std::string& purpose) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT 1 FROM sms_code WHERE phone = ? AND purpose = ? AND used = 0 AND tries_left > 0 AND expires_at > ?");
    st.with(phone, purpose, clock_());
    return st.step();
}

bool SmsStore::isOrderPeer(std::int64_t customerId, const std::string& phone) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT 1 FROM orderform o JOIN technician t ON t.id = o.technician_id WHERE o.customer_id = ? AND t.phone = ? "
        "LIMIT 1");
    st.with(customerId, phone);
    return st.step();
}

CodeCheck SmsStore::useCode(Connection& c, const std::string& phone, const std::string& purpose,
                            const std::string& code, util::CivilSeconds now) {
    auto st = c.prepare(
        "SELECT code_hash FROM sms_code WHERE phone = ? AND purpose = ? AND used = 0 AND tries_left > 0 AND expires_at "
        "> ?");
    st.with(phone, purpose, now);
    if (!st.step()) return CodeCheck::none;
    bool right = st.text(0) == codeDigest(phone, code);
    if (right) {
        c.prepare("UPDATE sms_code SET used = 1 WHERE phone = ?").with(phone).run();
        return CodeCheck::ok;
    }
    c.prepare("UPDATE sms_code SET tries_left = tries_left - 1 WHERE phone = ?").with(phone).run();
    return CodeCheck::wrong;
}

void SmsStore::notePasswordChanged(Connection& c, const std::string& phone, util::CivilSeconds now) {
    c.prepare(
         "INSERT INTO sms_code (phone, code_hash, purpose, created_at, expires_at, tries_left, used) "
         "VALUES (?1, '', ?2, ?3, ?4, 0, 0) ON CONFLICT (phone) DO UPDATE SET code_hash = '', purpose = ?2, "
         "created_at = ?3, expires_at = ?4, tries_left = 0, used = 0")
        .with(phone, kChangedPurpose, now, now + kCodeLifetime)
        .run();
}

} // namespace orvessa::store
