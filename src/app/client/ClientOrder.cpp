#include "app/client/ClientOrder.h"

#include "app/AllPages.h"
#include "app/client/ClientTabTitleView.h"
#include "app/data/Globe.h"

namespace app {

void ClientOrder::init() { myPage = addChild(std::make_shared<ClientTabTitleView>("我的订单")); }

void ClientOrder::showPage() {
    const auto& user = Globe::USER_OBJ;
    if (user.is_null() || (user.is_object() && user.empty())) AllPages::addLogin();
}

} // namespace app
