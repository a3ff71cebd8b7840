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
};

// What became of a text handed to the outbox.
enum class Relay { queued, tooSoon, tooMany, notAllowed };

// The outcome of checking a code typed by the user.
enum class CodeCheck { ok, wrong, none };

class SmsStore {
public:
    SmsStore(Database& db, util::Clock clock) : db_(db), clock_(std::move(clock)) {}

    // Limits for code texts, per receiving number.
    static constexpr util::CivilSeconds kCodeGap = 60;
    static constexpr int kCodesPerHour = 5;
    static constexpr util::CivilSeconds kCodeLifetime = 10 * util::kMinute;
    static constexpr int kCodeTries = 3;

    // Queues a code text within the limits and makes the code the number's current one
    // (replacing any earlier code). purpose says what the code may be used for.
    Relay queueCode(const NewText& t, const std::string& code, const std::string& purpose, std::int64_t& id);
    // Queues the password-changed text, once per reset, to a number reset in the last ten minutes.
    Relay queuePasswordChanged(const NewText& t, std::int64_t& id);
    // Queues any other text.
    std::int64_t queue(const NewText& t);
    void markDelivered(std::int64_t id, bool sent);

    // Newest first.
    std::vector<OutboxRow> recent(int limit);

    // Whether a code for purpose is waiting at phone (a cheap look before hashing a password).
    bool codeWaiting(const std::string& phone, const std::string& purpose);
    // Whether phone is the number of a technician of one of the customer's orders.
    bool isOrderPeer(std::int64_t customerId, const std::string& phone);

    // Inside the caller's write transaction: checks the code sent to phone for purpose. A right
    // code is used up; a wrong one costs a try, and the code is void after the last.
    static CodeCheck useCode(Connection& c, const std::string& phone, const std::string& purpose,
                             const std::string& code, util::CivilSeconds now);
    // Inside the caller's write transaction: allows the one password-changed text to phone.
    static void notePasswordChanged(Connection& c, const std::string& phone, util::CivilSeconds now);

private:
    static std::int64_t insert(Connection& c, const NewText& t, util::CivilSeconds now);

    Database& db_;
    util::Clock clock_;
};

} // namespace orvessa::store
