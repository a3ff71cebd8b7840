#include "app/client/ClientMain.h"

#include "app/client/account/ClientAddressListView.h"
#include "app/client/account/ClientNewAddressView.h"
#include "app/client/account/ClientNewCouponView.h"
#include "app/client/main/AppointmentAnytimeView.h"
#include "app/client/main/AppointmentView.h"
#include "app/client/main/ClientMainView.h"
#include "app/client/main/MainCouponView.h"
#include "app/client/main/lesson/LessonListView.h"
#include "app/client/main/project/ClientProjectDetView.h"
#include "app/client/main/project/OrderProjectFirstView.h"
#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/client/main/service/OrderServiceView.h"
#include "app/data/Globe.h"
#include "app/service/ServiceProjectView.h"
#include "app/service/ServiceScoreView.h"

namespace app {

void ClientMain::init() { setFirstPage(std::make_shared<ClientMainView>()); }

std::shared_ptr<ClientMainView> ClientMain::home() const { return std::static_pointer_cast<ClientMainView>(myPage); }

template <class Page>
std::shared_ptr<Page> ClientMain::open(std::shared_ptr<Page> page) {
    addChild(page);
    return page;
}

bool ClientMain::addProjectFirstList() {
    myProjectFirstList = open(std::make_shared<OrderProjectFirstView>());
    return true;
}

bool ClientMain::addProjectSecondList(const std::string& kindId, const std::string& technicianId,
                                      const std::string& title) {
    myProjectSecondList = open(std::make_shared<OrderProjectSecondView>(kindId, technicianId, title));
    return true;
}

bool ClientMain::addServiceList(const std::string& projectId, int minutes) {
    myService = open(std::make_shared<OrderServiceView>(projectId, minutes));
    return true;
}

bool ClientMain::addProjectDet(const std::string& projectId, const std::string& projectName) {
    myProjectDet = open(std::make_shared<ClientProjectDetView>(projectId, projectName));
    return true;
}

bool ClientMain::addServiceDet(const std::string& technicianId, int minutes) {
    myServiceDet = open(std::make_shared<ClientServiceDetView>(technicianId, "1", minutes));
    return true;
}

bool ClientMain::addAnytime() {
    myAnytime = open(std::make_shared<AppointmentAnytimeView>());
    return true;
}

bool ClientMain::addAppointment() {
    appointmentBol = true;
    myAppointment = open(std::make_shared<AppointmentView>());
    return true;
}

bool ClientMain::addAddress() {
    myAddress = open(std::make_shared<ClientAddressListView>(address::CHOOSE));
    return true;
}

bool ClientMain::addNewAddress() {
    myNewAddress = open(std::make_shared<ClientNewAddressView>(address::CHOOSE));
    return true;
}

bool ClientMain::addCoupon() {
    myCoupon = open(std::make_shared<MainCouponView>());
    return true;
}

bool ClientMain::addLessonList() {
    nav->push(std::make_shared<LessonListView>());
    return true;
}

bool ClientMain::addNewCoupon() {
    open(std::make_shared<ClientNewCouponView>(coupon::FROM_BOOKING));
    return true;
}
bool ClientMain::addProject(const std::string& technicianId) {
    nav->push(std::make_shared<ServiceProjectView>(technicianId));
    return true;
}

bool ClientMain::addScore(const std::string& technicianId) {
    nav->push(std::make_shared<ServiceScoreView>(technicianId));
    return true;
}

} // namespace app
