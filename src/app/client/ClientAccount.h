#pragma once

#include "app/client/ClientTab.h"

namespace app {

/// Tab 3, the customer's account: its page at the root of the stack, and the pages opened over
/// it (the addresses in management mode).
class ClientAccount : public ClientTab {
public:
    ClientAccount() { name = "myAccount"; }
    void init() override;
};

} // namespace app
