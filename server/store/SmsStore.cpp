/*
 * Queues texts as outbox rows and keeps the codes some of them carry, deciding each limit in the
 * same write transaction as the insert it guards. A phone has one sms_code row, which holds first
 * a code and later the permission for one password-changed text: queueCode writes it, useCode
 * spends it, notePasswordChanged turns it into the permission and queuePasswordChanged spends
 * that. Delivery happens outside these transactions, and markDelivered records how it ended.
 */
#include "store/SmsStore.h"

#include "util/Network.h"
#include "util/Secrets.h"

namespace orvessa::store {

namespace {

constexpr const char* kChangedPurpose = "passwordChanged";

} // namespace

// The key lives only in this object, so codes stored under an earlier object's key no longer match
// after a restart.
SmsStore::SmsStore(Database& db, util::Clock clock) : db_(db), clock_(std::move(clock)), key_(util::newKey()) {}

// Codes are kept as keyed digests bound to their number.
std::string SmsStore::digest(const std::string& phone, const std::string& code) const {
    // With the phone in the digest, the same code sent to two numbers is stored as two different
    // values.
    return util::keyedDigestHex(key_, phone + ":" + code);
}

// Runs on the caller's connection, so the text is queued only if the caller's transaction commits.
// Kind and id of the sender are both set or both NULL.
std::int64_t SmsStore::insert(Connection& c, const NewText& t, util::CivilSeconds now) {
    std::optional<std::string> kind;
    std::optional<std::int64_t> who;
    if (t.sender) {
        kind = roleName(t.sender->role);
        who = t.sender->id;
    }
    c.prepare(
         "INSERT INTO sms_outbox (phone, msg, template, sender_kind, sender_id, created_at, client_addr) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .with(t.phone, t.msg, t.templateName, kind, who, now, t.clientAddr)
        .run();
    return c.lastInsertId();
}

// Checks run from the widest limit to the phone's own, and every refusal returns before anything
// is written. `id` is set only when the answer is queued.
Relay SmsStore::queueCode(const NewText& t, const std::string& code, const std::string& purpose,
                          const CodeTextLimits& limits, std::int64_t& id) {
    auto now = clock_();
    return db_.write([&](Connection& c) {
        {
            // The hour's code texts are at most the overall limit: their addresses are read
            // whole and counted here, by address and by network.
            auto sent = c.prepare(
                "SELECT client_addr FROM sms_outbox WHERE template IN ('registrationCode', 'resetCode') AND "
                "created_at > ?");
            // The comparison is strict: a text sent exactly an hour ago no longer counts.
            sent.with(now - util::kHour);
            const std::string network = util::networkOf(t.clientAddr);
            int all = 0, fromAddress = 0, fromNetwork = 0;
            while (sent.step()) {
                ++all;
                std::string addr = sent.text(0);
                if (addr == t.clientAddr) ++fromAddress;
                if (util::networkOf(addr) == network) ++fromNetwork;
            }
            // The counts leave out the text being asked for, so with a limit of 3 the third text
            // passes and the fourth is refused.
            if (all >= limits.total) return Relay::busy;
            if (fromAddress >= limits.perAddress) return Relay::addressLimit;
            if (fromNetwork >= limits.perNetwork) return Relay::networkLimit;
        }
        auto st = c.prepare(
            "SELECT coalesce(max(created_at), -1), count(*) FROM sms_outbox "
            "WHERE phone = ? AND template IN ('registrationCode', 'resetCode') AND created_at > ?");
        st.with(t.phone, now - util::kHour);
        // An aggregate without GROUP BY gives one row even when nothing matches, here -1 and 0, so
        // the step needs no check.
        st.step();
        auto last = st.integer(0);
        auto count = st.integer(1);
        // Exactly kCodeGap after the last text is late enough. The query looks back one hour, so a
        // gap longer than that would not be enforced in full.
        if (last >= 0 && now - last < kCodeGap) return Relay::tooSoon;
        if (count >= kCodesPerHour) return Relay::tooMany;
        id = insert(c, t, now);
        // A new code replaces whatever the phone's row held, whatever its purpose, and restores
        // the tries. An earlier code stops working at once, and so does an unspent
        // password-changed permission.
        c.prepare(
             "INSERT INTO sms_code (phone, code_hash, purpose, created_at, expires_at, tries_left, used) "
             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0) ON CONFLICT (phone) DO UPDATE SET code_hash = ?2, purpose = ?3, "
             "created_at = ?4, expires_at = ?5, tries_left = ?6, used = 0")
            .with(t.phone, digest(t.phone, code), purpose, now, now + kCodeLifetime, kCodeTries)
            .run();
        return Relay::queued;
    });
}

Relay SmsStore::queuePasswordChanged(const NewText& t, std::int64_t& id) {
    auto now = clock_();
    return db_.write([&](Connection& c) {
        // The update both tests and spends the permission: a second call changes no row and gets
        // notAllowed. The count must be read before the insert below runs.
        c.prepare("UPDATE sms_code SET used = 1 WHERE phone = ? AND purpose = ? AND used = 0 AND expires_at > ?")
            .with(t.phone, kChangedPurpose, now)
            .run();
        if (c.changes() == 0) return Relay::notAllowed;
        id = insert(c, t, now);
        return Relay::queued;
    });
}

Relay SmsStore::queueOrderText(const NewText& t, std::int64_t orderId, std::int64_t& id, const std::string& once) {
    auto now = clock_();
    // The key takes the template's place in the uniqueness check, so a caller can send one
    // template again for the same order and phone by passing a different `once`.
    const std::string& key = once.empty() ? t.templateName : once;
    return db_.write([&](Connection& c) {
        // The row is claimed first with outbox_id 0, and a conflict means this text was already
        // queued. Only a successful claim adds an outbox row, whose id then replaces the 0.
        c.prepare(
             "INSERT INTO sms_order_text (orderform_id, template, phone, outbox_id) VALUES (?, ?, ?, 0) "
             "ON CONFLICT DO NOTHING")
            .with(orderId, key, t.phone)
            .run();
        if (c.changes() == 0) return Relay::repeated;
        id = insert(c, t, now);
        c.prepare("UPDATE sms_order_text SET outbox_id = ? WHERE orderform_id = ? AND template = ? AND phone = ?")
            .with(id, orderId, key, t.phone)
            .run();
        return Relay::queued;
    });
}

std::vector<OrderTextFacts> SmsStore::orderFacts(std::int64_t customerId, int limit) {
    auto c = db_.acquire();
    // The last column is the start before the latest move, NULL for an order never moved. An order
    // without a technician still appears, with an empty name and phone.
    auto st = c->prepare(
        "SELECT o.id, o.state, o.contact_name, o.contact_phone, o.addr, o.start_at, coalesce(t.name, ''), "
        "coalesce(t.phone, ''), (SELECT r.old_start_at FROM orderform_reschedule r WHERE r.orderform_id = o.id "
        "ORDER BY r.id DESC LIMIT 1) FROM orderform o LEFT JOIN technician t ON t.id = o.technician_id "
        "WHERE o.customer_id = ? ORDER BY o.id DESC LIMIT ?");
    st.with(customerId, limit);
    std::vector<OrderTextFacts> out;
    while (st.step())
        out.push_back({st.integer(0), static_cast<int>(st.integer(1)), st.text(2), st.text(3), st.text(4),
                       st.optInteger(5), st.text(6), st.text(7), st.optInteger(8)});
    return out;
}

// sent_at is set for a failed text too, so it tells when the outcome was recorded; `state` tells
// which it was.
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

// Only looks and spends no try; useCode repeats the same conditions when the code is entered.
bool SmsStore::codeWaiting(const std::string& phone, const std::string& purpose) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT 1 FROM sms_code WHERE phone = ? AND purpose = ? AND used = 0 AND tries_left > 0 AND expires_at > ?");
    st.with(phone, purpose, clock_());
    return st.step();
}

// Works on the caller's connection, so the code is spent together with the change it allows. After
// a wrong code the caller must still commit, or the lost try is restored.
CodeCheck SmsStore::useCode(Connection& c, const std::string& phone, const std::string& purpose,
                            const std::string& code, util::CivilSeconds now) const {
    auto st = c.prepare(
        "SELECT code_hash FROM sms_code WHERE phone = ? AND purpose = ? AND used = 0 AND tries_left > 0 AND expires_at "
        "> ?");
    st.with(phone, purpose, now);
    // Unknown, used, expired and exhausted codes all give the same answer.
    if (!st.step()) return CodeCheck::none;
    bool right = st.text(0) == digest(phone, code);
    if (right) {
        c.prepare("UPDATE sms_code SET used = 1 WHERE phone = ?").with(phone).run();
        return CodeCheck::ok;
    }
    // From tries_left 1 a wrong code leaves 0, and from then on even the right code gets none.
    c.prepare("UPDATE sms_code SET tries_left = tries_left - 1 WHERE phone = ?").with(phone).run();
    return CodeCheck::wrong;
}

// Call it after useCode, since it overwrites the code's row. tries_left 0 keeps the row from
// passing as a code, while used 0 lets queuePasswordChanged spend it once before it expires.
void SmsStore::notePasswordChanged(Connection& c, const std::string& phone, util::CivilSeconds now) {
    c.prepare(
         "INSERT INTO sms_code (phone, code_hash, purpose, created_at, expires_at, tries_left, used) "
         "VALUES (?1, '', ?2, ?3, ?4, 0, 0) ON CONFLICT (phone) DO UPDATE SET code_hash = '', purpose = ?2, "
         "created_at = ?3, expires_at = ?4, tries_left = 0, used = 0")
        .with(phone, kChangedPurpose, now, now + kCodeLifetime)
        .run();
}

} // namespace orvessa::store
