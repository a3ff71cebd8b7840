#include "ScreenTour.h"

#include "app/AllPages.h"
#include "app/client/ClientOrder.h"
#include "app/client/Cmain.h"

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

void ScreenTour::openOrderReview() {
    openOrdersTab();
    Cmain::myOrder.lock()->addOrderRecord("t1", "9");
    passTransition();
}

} // namespace apptest
