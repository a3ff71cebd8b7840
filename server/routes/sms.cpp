/*
 * Hands a phone number and a message text to the SMS gate together with the session and client
 * address, and passes the gate's refusal on.
 */
#include "routes/Routes.h"

#include "sms/SmsGate.h"

namespace orvessa::routes {

void addSmsRoutes(http::Api& api) {
    api.get("customer_sendMessage", [](http::Context& c) {
        std::string phone = c.vars.phone("phoneNum");
        std::string msg = c.vars.text("msg", 500);
        if (!c.checked()) return;
        auto result = sms::relay(c.store, c.settings, c.session(), phone, msg, c.clientAddress());
        if (!result.relayed) return c.refuse(result.cause);
        c.answer();
    });
}

} // namespace orvessa::routes
