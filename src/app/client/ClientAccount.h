#pragma once

#include <memory>
#include <string>

#include "app/client/ClientTab.h"
#include "app/client/account/AddressHost.h"
#include "app/kit/PageRef.h"
#include "app/records/Records.h"

namespace app {

class ClientAccountView;
class ClientChangeAddressView;

/// Tab 3, the customer's account: its first page is the account page, and the pages it opens
/// go on the tab's stack.
class ClientAccount : public ClientTab, public AddressHost {
public:
    ClientAccount() { name = "myAccount"; }
    void init() override;

    std::shared_ptr<ClientAccountView> view() const;

    /// The balance page, given the balance text the account page shows, and its recharge.
    bool addBalance(const std::string& balanceText);
    bool addRecharge();
    /// The address list and the new-address page in management mode, and one address's edit page.
    bool addAddress() override;
    bool addNewAddress() override;
    bool addChangeAddress(const rec::Address& record);
    /// The profile.
    bool addInfo();
    /// The coupon lists and the add-coupon page.
    bool addCoupon();
    bool addNewCoupon();
    /// The favourites.
    bool addCollect();

    PageRef<ClientChangeAddressView> myChangeAddress;
};

} // namespace app
