#pragma once
// The SMS outbox, the per-number send limits and the codes sent to numbers.

#include "store/Database.h"
#include "store/Paging.h"
#include "util/DateTime.h"

#include <optional>
#include <string>
#include <vector>

namespace orvessa::store {

struct OutboxRow {
    std::int64_t id = 0;
    std::string phone, msg, templateName, state;
    std::optional<std::string> senderKind;
    std::optional<std::int64_t> senderId;
    util::CivilSeconds createdAt = 0;
    std::optional<util::CivilSeconds> sentAt;
};

struct NewText {
    std::string phone, msg, templateName;
    std::optional<SessionUser> sender;
    // The client address that asked for it.
    std::string clientAddr;
};

// What became of a text handed to the outbox. repeated: the order's text had gone to this
// receiver already, so nothing new was queued.
enum class Relay { queued, repeated, tooSoon, tooMany, addressLimit, networkLimit, busy, notAllowed };

// Limits on code texts beyond the per-number ones, within an hour.
struct CodeTextLimits {
    int perAddress = 10;
    int total = 1000;
    // From one network (util::networkOf), so that many addresses of one party cannot take the
    // whole hour's texts of everyone.
    int perNetwork = 100;
};

// What an order's texts may say, for checking a text against the order.
struct OrderTextFacts {
    std::int64_t orderId = 0;
    int state = 0;
    std::string contactName, contactPhone, addr;
    std::optional<util::CivilSeconds> startAt;
    std::string technicianName, technicianPhone;       // empty for an unassigned order
    std::optional<util::CivilSeconds> previousStartAt; // before its latest move; none if it never moved
};

// The outcome of checking a code typed by the user.
enum class CodeCheck { ok, wrong, none };

class SmsStore {
public:
    // The key of the code digests is random until a deployment sets its own (the same on
    // every instance).
    SmsStore(Database& db, util::Clock clock);
    void setKey(std::string key) { key_ = std::move(key); }
    const std::string& key() const { return key_; }

    // Limits for code texts, per receiving number.
    static constexpr util::CivilSeconds kCodeGap = 60;
    static constexpr int kCodesPerHour = 5;
    static constexpr util::CivilSeconds kCodeLifetime = 10 * util::kMinute;
    static constexpr int kCodeTries = 3;

    // Queues a code text within the limits and makes the code the number's current one
    // (replacing any earlier code). purpose says what the code may be used for.
    Relay queueCode(const NewText& t, const std::string& code, const std::string& purpose, const CodeTextLimits& limits,
                    std::int64_t& id);
    // Queues the password-changed text, once per reset, to a number reset in the last ten minutes.
    Relay queuePasswordChanged(const NewText& t, std::int64_t& id);
    // Queues an order's text, once per order, template and receiver; `once` names the text in
    // place of its template where one template carries several texts of an order (each move).
    Relay queueOrderText(const NewText& t, std::int64_t orderId, std::int64_t& id, const std::string& once = "");
    // The customer's latest orders, as their texts may describe them.
    std::vector<OrderTextFacts> orderFacts(std::int64_t customerId, int limit = 50);
    void markDelivered(std::int64_t id, bool sent);

    // Newest first.
    std::vector<OutboxRow> recent(int limit);

    // Whether a code for purpose is waiting at phone (a cheap look before hashing a password).
    bool codeWaiting(const std::string& phone, const std::string& purpose);
    // Inside the caller's write transaction: checks the code sent to phone for purpose. A right
    // code is used up; a wrong one costs a try, and the code is void after the last.
    CodeCheck useCode(Connection& c, const std::string& phone, const std::string& purpose, const std::string& code,
                      util::CivilSeconds now) const;
    // Inside the caller's write transaction: allows the one password-changed text to phone.
    static void notePasswordChanged(Connection& c, const std::string& phone, util::CivilSeconds now);

private:
    static std::int64_t insert(Connection& c, const NewText& t, util::CivilSeconds now);

    std::string digest(const std::string& phone, const std::string& code) const;

    Database& db_;
    util::Clock clock_;
    std::string key_;
};

} // namespace orvessa::store
