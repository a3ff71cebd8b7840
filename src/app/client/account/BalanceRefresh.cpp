/*
 * Logs in again with the remembered number and password, swaps the stored customer record for the
 * one in the answer, then pushes a balance event so that listening pages redraw.
 */
#include "app/client/account/BalanceRefresh.h"

#include "app/data/Globe.h"
#include "app/manager/Api.h"
#include "app/manager/BalanceEvent.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"

namespace app {

RequestHandle refreshBalance(MySprite& page, std::function<void()> done) {
    if (Globe::CUR_ACCOUNT.empty() || Globe::CUR_PASSWORD.empty()) return {};
    return page.urlLoad(
        api::customer_login, {{"phoneNum", Globe::CUR_ACCOUNT}, {"password", Globe::CUR_PASSWORD}},
        [done](const rec::Json& answer) {
            if (rec::ok(answer) && rec::text(answer, "type") == "customer" && rec::at(answer, "customer").is_object()) {
                // The record is replaced before the event goes out, because the event carries 0
                // and its listeners read the balance from the customer.
                Globe::USER_OBJ = rec::at(answer, "customer");
                BalanceEvent added(BalanceEvent::AddBalance, 0);
                orvessa::pushEvent(added);
            }
            // Refused (the password changed meanwhile): the old balance stays.
            if (done) done();
        },
        [done](const UrlFailure&) {
            if (done) done();
        },
        {.loading = false});
}

} // namespace app
