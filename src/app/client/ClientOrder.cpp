#include "app/client/ClientOrder.h"

#include "app/AllPages.h"
#include "app/client/order/ClientOrderDetView.h"
#include "app/client/order/ClientOrderRecordView.h"
#include "app/client/order/ClientOrderView.h"
#include "app/data/Globe.h"

namespace app {

void ClientOrder::init() { setFirstPage(std::make_shared<ClientOrderView>()); }

std::shared_ptr<ClientOrderView> ClientOrder::list() const { return std::static_pointer_cast<ClientOrderView>(myPage); }

void ClientOrder::showPage() {
    if (!Globe::loggedIn()) AllPages::addLogin();
}

bool ClientOrder::addOrderDet(const std::string& orderId, int tab) {
    myOrderDet = addChild(std::make_shared<ClientOrderDetView>(orderId, std::to_string(tab)));
    return true;
}

bool ClientOrder::addOrderRecord(const std::string& technicianId, const std::string& orderId) {
    addChild(std::make_shared<ClientOrderRecordView>(technicianId, orderId));
    return true;
}

} // namespace app
