#pragma once

#include <array>
#include <string>

#include "app/kit/MySprite.h"
#include "display/TextField.h"

namespace app {

class ClientAccount;

/// The account tab's first page: the customer's name, balance and head, and the entries to the
/// balance, addresses, profile, coupons and favourites. It keeps the shared head picture: it
/// loads it at login and forgets it at logout. While nobody is logged in a cover shows and any
/// tap asks for the login.
class ClientAccountView : public MySprite {
public:
    ClientAccountView();
    void init() override;

    /// Right after a customer logged in.
    void loginFn();
    /// After the logout.
    void logoutFn();
    /// The downloaded head picture.
    void headLoadCom(const display::BitmapPtr& picture);

    std::string balanceText() const { return moneyTxt_->text(); }

private:
    void open(int entry);
    ClientAccount* host() const;

    display::SpritePtr page_;
    display::SpritePtr headMc_;
    display::TextFieldPtr nameTxt_;
    display::TextFieldPtr moneyTxt_;
    display::DisplayObjectPtr unlogMc_;
    std::array<display::DisplayObjectPtr, 5> btns_;
    RequestHandle head_;
};

} // namespace app
