#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "app/client/ClientTab.h"
#include "app/client/account/AddressHost.h"
#include "app/kit/PageRef.h"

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
    bool addChangeAddress(const nlohmann::json& record);

    PageRef<ClientChangeAddressView> myChangeAddress;

    /// The favourites, and one favourite project's or technician's own page opened from them.
    bool addCollect();
    bool addPro(const std::string& projectId, const std::string& projectName);
    bool addSer(const std::string& technicianId);
    /// A favourite technician's projects and ratings.
    bool addProject(const std::string& technicianId);
    bool addScore(const std::string& technicianId);
};

} // namespace app
