#pragma once

#include <memory>
#include <string>

#include "app/client/ClientTab.h"
#include "app/kit/PageRef.h"

namespace app {

class ClientOrderView;
class ClientOrderDetView;

/// Tab 2, orders: holds the order list and opens an order's detail and its review. Opens the
/// login page whenever it finishes showing while nobody is logged in.
class ClientOrder : public ClientTab {
public:
    ClientOrder() { name = "myOrder"; }
    void init() override;
    void showPage() override;

    std::shared_ptr<ClientOrderView> list() const;
    /// The detail of an order, opened from tab `tab` (1 to 5) of the list.
    bool addOrderDet(const std::string& orderId, int tab);
    /// The review of an order's technician, opened from the detail.
    bool addOrderRecord(const std::string& technicianId, const std::string& orderId);

    PageRef<ClientOrderDetView> myOrderDet;
};

} // namespace app
