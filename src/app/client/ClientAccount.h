#pragma once

#include <nlohmann/json.hpp>

#include "app/client/ClientTab.h"
#include "app/client/account/AddressHost.h"
#include "app/kit/PageRef.h"
#include "app/records/Records.h"

namespace app {

class ClientChangeAddressView;

/// Tab 3, the customer's account.
class ClientAccount : public ClientTab, public AddressHost {
public:
    ClientAccount() { name = "myAccount"; }
    void init() override;

    /// The address list and the new-address page in management mode, and one address's edit page.
    bool addAddress() override;
    bool addNewAddress() override;
    bool addChangeAddress(const rec::Address& record);

    PageRef<ClientChangeAddressView> myChangeAddress;
};

} // namespace app
