/*
 * Opens the pages of the account tab. init sets the tab's first page, and each add method makes a
 * fresh page, gives it the ids or text it works on and pushes it on the tab's nav stack. The true
 * they return says only that push was called, nothing about what the page manages to load.
 */
#include "app/client/ClientAccount.h"

#include "app/client/account/ClientAccountView.h"
#include "app/client/account/ClientAddressListView.h"
#include "app/client/account/ClientBalanceView.h"
#include "app/client/account/ClientCollectProView.h"
#include "app/client/account/ClientCollectSerView.h"
#include "app/client/account/ClientCollectView.h"
#include "app/client/account/ClientCouponView.h"
#include "app/client/account/ClientInfoView.h"
#include "app/client/account/ClientNewCouponView.h"
#include "app/client/account/ClientRechargeView.h"
#include "app/service/ServiceProjectView.h"
#include "app/service/ServiceScoreView.h"

namespace app {

void ClientAccount::init() { setFirstPage(std::make_shared<ClientAccountView>()); }

// Gives nullptr while myPage is empty or holds another type, so callers must check the result.
std::shared_ptr<ClientAccountView> ClientAccount::view() const {
    return std::dynamic_pointer_cast<ClientAccountView>(myPage);
}

// The balance page starts from the text it is given; nothing is requested or checked here.
bool ClientAccount::addBalance(const std::string& balanceText) {
    nav->push(std::make_shared<ClientBalanceView>(balanceText));
    return true;
}

bool ClientAccount::addRecharge() {
    nav->push(std::make_shared<ClientRechargeView>());
    return true;
}

bool ClientAccount::addAddress() {
    nav->push(std::make_shared<ClientAddressListView>(address::MANAGE));
    return true;
}

bool ClientAccount::addInfo() {
    nav->push(std::make_shared<ClientInfoView>());
    return true;
}

bool ClientAccount::addCoupon() {
    nav->push(std::make_shared<ClientCouponView>());
    return true;
}

bool ClientAccount::addNewCoupon() {
    nav->push(std::make_shared<ClientNewCouponView>());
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

// Opens the page from app/service instead of a client one, as addScore does, so a change to either
// page shows in this tab too.
bool ClientAccount::addProject(const std::string& technicianId) {
    nav->push(std::make_shared<ServiceProjectView>(technicianId));
    return true;
}

bool ClientAccount::addScore(const std::string& technicianId) {
    nav->push(std::make_shared<ServiceScoreView>(technicianId));
    return true;
}

} // namespace app
