#pragma once

#include <memory>
#include <string>

#include "app/client/ClientTab.h"

namespace app {

class ClientAccountView;

/// Tab 3, the customer's account: its first page is the account page, and the pages it opens
/// go on the tab's stack.
class ClientAccount : public ClientTab {
public:
    ClientAccount() { name = "myAccount"; }
    void init() override;

    std::shared_ptr<ClientAccountView> view() const;

    /// The balance page, given the balance text the account page shows, and its recharge.
    bool addBalance(const std::string& balanceText);
    bool addRecharge();
    /// The address list in management mode (it opens the new-address and edit pages itself).
    bool addAddress();
    /// The profile.
    bool addInfo();
    /// The coupon lists and the add-coupon page.
    bool addCoupon();
    bool addNewCoupon();
    /// The favourites, and one favourite project's or technician's own page opened from them.
    bool addCollect();
    bool addPro(const std::string& projectId, const std::string& projectName);
    bool addSer(const std::string& technicianId);
    /// A favourite technician's projects and ratings.
    bool addProject(const std::string& technicianId);
    bool addScore(const std::string& technicianId);
};

} // namespace app
