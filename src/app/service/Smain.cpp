/*
 * Runs the technician's workspace as a shell with its own navigation stack. init puts the home at
 * the root, and the add methods push a new page over it and note it in a slot. The slots do not
 * keep a page alive, so changeSVisible locks one before showing its page again. logout takes the
 * whole workspace down and brings the customer shell back.
 */
#include "app/service/Smain.h"

#include "app/AllPages.h"
#include "app/data/Globe.h"
#include "app/login/Logout.h"
#include "app/service/ServiceClientView.h"
#include "app/service/ServiceCurrentOrderView.h"
#include "app/service/ServiceIncomeView.h"
#include "app/service/ServiceMainView.h"
#include "app/service/ServiceOrderDetView.h"
#include "app/service/ServiceOrderView.h"
#include "app/service/ServiceProjectView.h"
#include "app/service/ServiceScoreView.h"
#include "app/service/ServiceSettingView.h"

namespace app {

Smain::Smain() : nav(NavStack::make(*this)) { name = "Smain"; }

void Smain::init() {
    // It shows at once over the customer shell; only its pages answer the back key.
    inNum = 0;
    backable = false;
    auto home = std::make_shared<ServiceMainView>();
    addChild(home);
    nav->setRoot(home);
    myPage = home;
}

// Null when there is no host, when its mySView has expired, or when the view there is not a Smain.
std::shared_ptr<Smain> Smain::current() {
    auto* host = AllPages::host();
    return host ? std::dynamic_pointer_cast<Smain>(host->mySView.lock()) : nullptr;
}

bool Smain::changeSVisible(const std::string& slot) {
    MySpritePtr page;
    if (slot == "myPage")
        page = myPage.lock();
    else if (slot == "myCurOrder")
        page = myCurOrder.lock();
    else if (slot == "myOrder")
        page = myOrder.lock();
    else if (slot == "myOrderDet")
        page = myOrderDet.lock();
    else if (slot == "myIncome")
        page = myIncome.lock();
    else if (slot == "myScore")
        page = myScore.lock();
    else if (slot == "mySetting")
        page = mySetting.lock();
    else if (slot == "myClient")
        page = myClient.lock();
    else if (slot == "myProject")
        page = myProject.lock();
    // An unknown slot name and a slot whose page has gone both end here with a null page.
    if (!page) return false;
    page->changeVisible(true);
    return true;
}

// Each add method overwrites its slot, so the slot refers to the page opened last.
void Smain::addCurOrder() { myCurOrder = nav->push(std::make_shared<ServiceCurrentOrderView>()); }
void Smain::addOrder() { myOrder = nav->push(std::make_shared<ServiceOrderView>()); }
void Smain::addOrderDet(const std::string& orderId) {
    myOrderDet = nav->push(std::make_shared<ServiceOrderDetView>(orderId));
}
void Smain::addIncome() { myIncome = nav->push(std::make_shared<ServiceIncomeView>()); }
void Smain::addSetting() { mySetting = nav->push(std::make_shared<ServiceSettingView>()); }
void Smain::addScore() { myScore = nav->push(std::make_shared<ServiceScoreView>()); }
void Smain::addClient() { myClient = nav->push(std::make_shared<ServiceClientView>()); }
void Smain::addProject() { myProject = nav->push(std::make_shared<ServiceProjectView>()); }

void Smain::logout() {
    // A second call after the shell has left must not end the session or close the pages again.
    if (hasLeft()) return;
    // The session ends on the server too; the remembered login stays as it is.
    logOut(*this);
    Globe::CUR_ACCOUNT.clear();
    Globe::CUR_PASSWORD.clear();
    // Every page of the workspace goes with it: its location fixes and requests stop here.
    nav->closeAbove();
    // The home is the root of the stack and not one of the pages above it, so it is ended
    // separately through its slot.
    if (auto home = myPage.lock()) home->clearFn();
    AllPages::myCView.changeVisible(true);
    // Comes last: the steps before it still use this shell, its stack and its slots.
    clearFn();
}

} // namespace app
