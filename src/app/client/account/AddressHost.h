#pragma once

#include "app/kit/PageRef.h"

namespace app {

class ClientAddressListView;
class ClientNewAddressView;

/// What the two tabs that open the address pages share: the account tab (management, mode 1)
/// and the home tab (choice for a booking, mode 2).
class AddressHost {
public:
    virtual ~AddressHost() = default;
    virtual bool addAddress() = 0;
    virtual bool addNewAddress() = 0;

    PageRef<ClientAddressListView> myAddress;
    PageRef<ClientNewAddressView> myNewAddress;
};

namespace address {

/// 1 = management from the account tab, 2 = choice from a booking page.
inline constexpr int MANAGE = 1;
inline constexpr int CHOOSE = 2;

/// The tab that opens the address pages of `mode`, while it is live.
AddressHost* host(int mode);
/// True while that tab shows: the address pages ignore the back key otherwise.
bool hostShown(int mode);

} // namespace address

} // namespace app
