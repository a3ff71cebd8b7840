#pragma once

#include <memory>
#include <string>

#include "app/client/ClientTab.h"

namespace app {

class ClientMainView;

/// Tab 1, home: holds the home page and opens the booking and lesson pages started from it.
/// Each entry point returns whether it opened a page; the opener hides only then.
class ClientMain : public ClientTab {
public:
    ClientMain() { name = "myMain"; }

    /// True once an appointment page has been opened in this run.
    static inline bool appointmentBol = false;

    void init() override;
    std::shared_ptr<ClientMainView> home() const;

    bool addProjectFirstList();
    bool addServiceList(const std::string& projectId = "", int minutes = 60);
    bool addAnytime();
    bool addLessonList();
    bool addProjectDet(const std::string& projectId, const std::string& projectName);
    bool addServiceDet(const std::string& technicianId, int minutes);
};

/// Tab 2, orders. Opens the login page whenever it finishes showing while nobody is logged in.
class ClientOrder : public ClientTab {
public:
    ClientOrder() { name = "myOrder"; }
    void init() override;
    void showPage() override;
};

/// Tab 3, the customer's account.
class ClientAccount : public ClientTab {
public:
    ClientAccount() { name = "myAccount"; }
    void init() override;
};

/// Tab 4, settings.
class ClientSetting : public ClientTab {
public:
    ClientSetting() { name = "mySetting"; }
    void init() override;
};

} // namespace app
