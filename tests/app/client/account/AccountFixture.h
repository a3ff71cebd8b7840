#pragma once
// The account tab's pages, reached as a person reaches them, and a customer logged in through
// the login page (so the shell's login step runs).

#include <gtest/gtest.h>

#include "ScreenTour.h"
#include "app/client/ClientAccount.h"
#include "app/client/account/ClientAccountView.h"
#include "app/client/account/HeadHolder.h"
#include "app/manager/BalanceEvent.h"

namespace apptest {

class AccountFixture : public ScreenTour {
protected:
    using Json = nlohmann::json;

    static Json customer(Json fields) {
        Json c = {{"id", "c1"}, {"phoneNum", "13800138000"}};
        if (fields.is_object()) c.update(fields);
        return c;
    }
    /// Logs `record` in through the login page, then shows the account tab.
    void loginAs(const Json& record) {
        http->on(app::api::customer_login).json({{"message", "1"}, {"type", "customer"}, {"customer", record}});
        if (!app::Cmain::myAccount.lock()) start();
        app::AllPages::addLogin();
        passTransition();
        // The login page may remember the last number.
        h().erase("nameTxt");
        h().type("nameTxt", "13800138000");
        h().erase("codeTxt");
        h().type("codeTxt", "secret88");
        tapOn("loginBtn");
        runOut();
        shell()->selectTab(3);
        passTransition();
    }
    std::shared_ptr<app::ClientAccount> account() { return app::Cmain::myAccount.lock(); }
    /// The pictures a head holder shows.
    int headsIn(const std::string& holder) { return h().get<display::Sprite>(holder).numChildren(); }
    void logoutFromBalance() {
        tapOn("ClientAccountView.myPage.btn1");
        passTransition();
        tapOn("ClientBalanceView.myPage.btn1");
        runOut();
    }
};

} // namespace apptest
