#pragma once

#include <memory>

#include "app/MySprite.h"

namespace orv {

/// The customer's area: four tab containers under the tab bar, the city list, the location
/// lookup, and the tab switches of a booking started from the favourites.
class Cmain : public MySprite {
public:
    Cmain();
    ~Cmain() override;

    /// The tab bar (artwork ClientMainBtn).
    static inline display::SpritePtr myBtns;

    void init() override;
    /// After a customer login: the order list reloads, the account page shows the customer.
    void loginFn();
    /// After a logout: the order list and the account page forget the customer.
    void logoutFn();
};

} // namespace orv
