#pragma once

#include <memory>

#include "app/client/ClientTab.h"

namespace app {

class ClientOrderView;

/// Tab 2, orders: the order list at the root of its stack, an order's detail and its review
/// over it. Opens the login page whenever it finishes showing while nobody is logged in.
class ClientOrder : public ClientTab {
public:
    ClientOrder() { name = "myOrder"; }
    void init() override;
    void showPage() override;

    std::shared_ptr<ClientOrderView> list() const;
};

} // namespace app
