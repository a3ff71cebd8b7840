/*
 * Puts the order list at the root of its tab and sends a visitor without a login to the login
 * page.
 */
#include "app/client/ClientOrder.h"

#include "app/AllPages.h"
#include "app/client/order/ClientOrderView.h"
#include "app/data/Globe.h"

namespace app {

void ClientOrder::init() { setFirstPage(std::make_shared<ClientOrderView>()); }

std::shared_ptr<ClientOrderView> ClientOrder::list() const { return std::static_pointer_cast<ClientOrderView>(myPage); }

void ClientOrder::showPage() {
    if (!Globe::loggedIn()) AllPages::addLogin();
}

} // namespace app
