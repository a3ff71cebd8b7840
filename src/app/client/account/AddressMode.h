#pragma once

#include "app/records/Records.h"

namespace app {

namespace address {

/// 1 = management from the account tab, 2 = choice for a booking from the home tab.
inline constexpr int MANAGE = 1;
inline constexpr int CHOOSE = 2;

} // namespace address

/// A booking page that takes the address chosen in the address list opened over it.
class AddressTaker {
public:
    virtual ~AddressTaker() = default;
    virtual void showAddress(const rec::Address& record) = 0;
};

} // namespace app
