#pragma once

#include "app/client/ClientTab.h"

namespace app {

/// Tab 3, the customer's account.
class ClientAccount : public ClientTab {
public:
    ClientAccount() { name = "myAccount"; }
    void init() override;
};

} // namespace app
