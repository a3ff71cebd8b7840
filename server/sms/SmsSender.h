#pragma once
// Where relayed texts leave the server. A deployment plugs in its SMS provider here; without
// one the texts stay in the outbox (readable at /admin/sms on the server's own machine).

#include <cstdint>
#include <string>

namespace orvessa::sms {

struct OutgoingText {
    std::int64_t outboxId = 0;
    std::string phone;
    std::string msg;
    std::string templateName;
};

class SmsSender {
public:
    virtual ~SmsSender() = default;
    // Sends one text; true when the provider took it. Called after the text is in the outbox,
    // on the request's thread, so it must not take long.
    virtual bool deliver(const OutgoingText& text) = 0;
};

} // namespace orvessa::sms
