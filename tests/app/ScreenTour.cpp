#include "ScreenTour.h"

#include "app/AllPages.h"
#include "app/client/ClientOrder.h"
#include "app/client/Cmain.h"
#include "app/client/order/RescheduleView.h"

namespace apptest {

using namespace app;

void ScreenTour::openOrdersTab() {
    start();
    login();
    std::static_pointer_cast<Cmain>(AllPages::myCView.lock())->selectTab(2);
    passTransition();
}

void ScreenTour::openOrderDetail(int tab) {
    openOrdersTab();
    Cmain::myOrder.lock()->addOrderDet("9", tab);
    passTransition();
}

void ScreenTour::openReschedule() {
    openOrderDetail(2);
    // The move lies below the window of the smaller screens.
    h().drag("ClientOrderDetView.myPage.info.nameTxt", 0, -600);
    runOut();
    tap(h().find("ClientOrderDetView.myPage.info.moveBtn"));
    passTransition();
}

void ScreenTour::chooseRescheduleStart() {
    auto view = std::dynamic_pointer_cast<RescheduleView>(Cmain::myOrder.lock()->getChildByName("RescheduleView"));
    if (!view) return;
    tap(h().find("RescheduleView.myPage.info.timeMc.dayMc2"));
    tap(*view->slots().cell(2, 16));
}

void ScreenTour::openOrderReview() {
    openOrdersTab();
    Cmain::myOrder.lock()->addOrderRecord("t1", "9");
    passTransition();
}

} // namespace apptest
