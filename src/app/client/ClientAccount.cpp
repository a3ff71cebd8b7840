#include "app/client/ClientAccount.h"

#include "app/client/ClientTabTitleView.h"
#include "app/client/account/ClientAddressListView.h"
#include "app/client/account/ClientNewAddressView.h"

namespace app {

void ClientAccount::init() { setFirstPage(std::make_shared<ClientTabTitleView>("我的")); }

bool ClientAccount::addAddress() {
    myAddress = addChild(std::make_shared<ClientAddressListView>(address::MANAGE));
    return true;
}

bool ClientAccount::addNewAddress() {
    myNewAddress = addChild(std::make_shared<ClientNewAddressView>(address::MANAGE));
    return true;
}

bool ClientAccount::addChangeAddress(const rec::Address& record) {
    myChangeAddress = addChild(std::make_shared<ClientChangeAddressView>(record));
    return true;
}

} // namespace app
