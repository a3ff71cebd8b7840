#pragma once

#include "app/client/ClientTab.h"

namespace app {

/// Tab 2, orders. Opens the login page whenever it finishes showing while nobody is logged in.
class ClientOrder : public ClientTab {
public:
    ClientOrder() { name = "myOrder"; }
    void init() override;
    void showPage() override;
};

} // namespace app
