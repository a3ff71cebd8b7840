#pragma once

#include <memory>
#include <string>

#include "app/kit/MySprite.h"
#include "app/kit/NavStack.h"
#include "app/kit/PageRef.h"

namespace app {

class ServiceMainView;
class ServiceCurrentOrderView;
class ServiceOrderView;
class ServiceOrderDetView;
class ServiceIncomeView;
class ServiceScoreView;
class ServiceSettingView;
class ServiceClientView;
class ServiceProjectView;

/// The technician's workspace: one shell over the hidden customer shell, with the home at the
/// bottom of its own stack and every other technician page opened over it. Each page is kept
/// in its slot while it lives; the back key leaves the top page for the one that opened it.
class Smain : public MySprite {
public:
    Smain();

    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// Shows again the page held in the named slot ("myPage", "myOrder", "mySetting", ...);
    /// false when the slot holds no live page.
    bool changeSVisible(const std::string& slot);

    void addCurOrder();
    void addOrder();
    void addOrderDet(const std::string& orderId);
    void addIncome();
    void addSetting();
    /// The technician's own ratings and projects (no id: the logged-in technician's).
    void addScore();
    void addClient();
    void addProject();

    /// Ends the technician's session and the workspace; the customer shell shows again as it was.
    void logout();

    /// The workspace of the running app, while one is open.
    static std::shared_ptr<Smain> current();

    PageRef<ServiceMainView> myPage;
    PageRef<ServiceCurrentOrderView> myCurOrder;
    PageRef<ServiceOrderView> myOrder;
    PageRef<ServiceOrderDetView> myOrderDet;
    PageRef<ServiceIncomeView> myIncome;
    PageRef<ServiceScoreView> myScore;
    PageRef<ServiceSettingView> mySetting;
    PageRef<ServiceClientView> myClient;
    PageRef<ServiceProjectView> myProject;

    /// The shell's pages, the home at the bottom.
    const std::shared_ptr<NavStack> nav;
};

} // namespace app
