#include "app/client/ClientAccount.h"

#include <spdlog/spdlog.h>

#include "app/client/ClientTabTitleView.h"
#include "app/client/account/ClientAddressListView.h"
#include "app/client/account/ClientCollectProView.h"
#include "app/client/account/ClientCollectSerView.h"
#include "app/client/account/ClientCollectView.h"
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

bool ClientAccount::addChangeAddress(const nlohmann::json& record) {
    myChangeAddress = addChild(std::make_shared<ClientChangeAddressView>(record));
    return true;
}

bool ClientAccount::addCollect() {
    nav->push(std::make_shared<ClientCollectView>());
    return true;
}

bool ClientAccount::addPro(const std::string& projectId, const std::string& projectName) {
    nav->push(std::make_shared<ClientCollectProView>(projectId, projectName));
    return true;
}

bool ClientAccount::addSer(const std::string& technicianId) {
    nav->push(std::make_shared<ClientCollectSerView>(technicianId));
    return true;
}

bool ClientAccount::addProject(const std::string&) {
    spdlog::info("a technician's projects are not available in this version");
    return false;
}

bool ClientAccount::addScore(const std::string&) {
    spdlog::info("a technician's ratings are not available in this version");
    return false;
}

} // namespace app
