#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include "app/client/ClientTab.h"
#include "app/client/account/AddressHost.h"
#include "app/kit/PageRef.h"
// The other three tabs were declared here when pages began to reach them; they come along.
#include "app/client/ClientAccount.h"
#include "app/client/ClientOrder.h"
#include "app/client/ClientSetting.h"

namespace app {

class ClientMainView;
class OrderProjectFirstView;
class OrderProjectSecondView;
class ClientProjectDetView;
class OrderServiceView;
class ClientServiceDetView;
class AppointmentView;
class AppointmentAnytimeView;
class MainCouponView;
class ClientChangeAddressView;

/// Tab 1, home: holds the home page and opens the booking and lesson pages started from it.
/// Each entry point returns whether it opened a page; the opener hides only then.
class ClientMain : public ClientTab, public AddressHost {
public:
    ClientMain() { name = "myMain"; }

    /// True once an appointment page has been opened in this run.
    static inline bool appointmentBol = false;

    void init() override;
    std::shared_ptr<ClientMainView> home() const;

    bool addProjectFirstList();
    bool addProjectSecondList(const std::string& kindId, const std::string& technicianId,
                              const std::string& title = "项目列表");
    bool addServiceList(const std::string& projectId = "", int minutes = 60);
    bool addAnytime();
    bool addLessonList();
    bool addProjectDet(const std::string& projectId, const std::string& projectName);
    bool addServiceDet(const std::string& technicianId, int minutes);
    bool addAppointment();
    /// The address list and the new-address page in choice mode, for the booking under way.
    bool addAddress() override;
    bool addNewAddress() override;
    /// The coupons the appointment can use, and the coupon-code entry reached from them.
    bool addCoupon();
    bool addNewCoupon();
    /// A technician's projects and ratings; both come back to the page that opened them.
    bool addProject(const std::string& technicianId);
    bool addScore(const std::string& technicianId);

    // The pages this tab opened, while they are live.
    PageRef<OrderProjectFirstView> myProjectFirstList;
    PageRef<OrderProjectSecondView> myProjectSecondList;
    PageRef<ClientProjectDetView> myProjectDet;
    PageRef<OrderServiceView> myService;
    PageRef<ClientServiceDetView> myServiceDet;
    PageRef<AppointmentView> myAppointment;
    /// The on-call page (AppointmentAnytimeView); the project detail hands it a project.
    PageRef<MySprite> myAnytime;
    PageRef<MainCouponView> myCoupon;

private:
    template <class Page>
    std::shared_ptr<Page> open(std::shared_ptr<Page> page);
};

} // namespace app
