#include "ScreenTour.h"

#include "app/AllPages.h"
#include "app/client/ClientOrder.h"
#include "app/client/Cmain.h"
#include "app/client/order/ClientOrderDetView.h"
#include "app/client/order/ClientOrderRecordView.h"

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
    Cmain::myOrder.lock()->nav->push(std::make_shared<ClientOrderDetView>("9", std::to_string(tab)));
    passTransition();
}

void ScreenTour::openOrderReview() {
    openOrdersTab();
    Cmain::myOrder.lock()->nav->push(std::make_shared<ClientOrderRecordView>("t1", "9"));
    passTransition();
}

} // namespace apptest
