#include "app/client/ClientMain.h"

#include <spdlog/spdlog.h>

#include "app/AllPages.h"
#include "app/client/main/ClientMainView.h"
#include "app/data/Globe.h"

namespace app {

namespace {

bool notYet(const char* page) {
    spdlog::info("{} is not available in this version", page);
    return false;
}

} // namespace

void ClientMain::init() { myPage = addChild(std::make_shared<ClientMainView>()); }

std::shared_ptr<ClientMainView> ClientMain::home() const { return std::static_pointer_cast<ClientMainView>(myPage); }

bool ClientMain::addProjectFirstList() { return notYet("the project catalogue"); }
bool ClientMain::addServiceList(const std::string&, int) { return notYet("the technician list"); }
bool ClientMain::addAnytime() { return notYet("the on-call appointment"); }
bool ClientMain::addLessonList() { return notYet("the lessons"); }
bool ClientMain::addProjectDet(const std::string&, const std::string&) { return notYet("the project detail"); }
bool ClientMain::addServiceDet(const std::string&, int) { return notYet("the technician detail"); }

void ClientOrder::init() { myPage = addChild(std::make_shared<ClientTabTitleView>("我的订单")); }

void ClientOrder::showPage() {
    const auto& user = Globe::USER_OBJ;
    if (user.is_null() || (user.is_object() && user.empty())) AllPages::addLogin();
}

void ClientAccount::init() { myPage = addChild(std::make_shared<ClientTabTitleView>("我的")); }

void ClientSetting::init() { myPage = addChild(std::make_shared<ClientTabTitleView>("设置")); }

} // namespace app
