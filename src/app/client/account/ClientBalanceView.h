#pragma once

#include <string>

#include "app/kit/MySprite.h"
#include "display/TextField.h"

namespace app {

/// The customer's balance, with the recharge and the logout.
class ClientBalanceView : public MySprite {
public:
    /// `balanceText`: the balance as the account page shows it.
    explicit ClientBalanceView(std::string balanceText);
    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// Logs the customer out here and on the server, and closes every page that showed them.
    void logout();

private:
    std::string balance_;
    display::SpritePtr page_;
    display::SpritePtr headMc_;
    display::TextFieldPtr moneyTxt_;
};

} // namespace app
