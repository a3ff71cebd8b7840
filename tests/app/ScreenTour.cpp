/*
 * Drives the app to one screen per method by stacking shorter ways: a method calls the one that
 * reaches the screen before its own, then takes its last step. The shortest ways call start()
 * themselves, so a way is taken once on a fresh fixture. Waits stand between steps because the
 * next tap or page reference depends on the screen before it having arrived.
 */
#include "ScreenTour.h"

#include "app/AllPages.h"
#include "app/client/ClientAccount.h"
#include "app/client/ClientOrder.h"
#include "app/client/Cmain.h"
#include "app/client/ShareView.h"
#include "app/client/order/ClientOrderDetView.h"
#include "app/client/order/ClientOrderRecordView.h"
#include "app/client/order/RescheduleView.h"

namespace apptest {

using namespace app;

// login() fills the user object directly, with no request, and must come before the tab is
// selected so that the page opens for a known customer.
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

// runOut() lets the dragged content come to rest, so the button is looked up and tapped at its
// final place.
void ScreenTour::openReschedule() {
    openOrderDetail(2);
    // The move lies below the window of the smaller screens.
    h().drag("ClientOrderDetView.myPage.info.nameTxt", 0, -600);
    runOut();
    tap(h().find("ClientOrderDetView.myPage.info.moveBtn"));
    passTransition();
}

// Needs openReschedule() first; without that view it returns quietly and chooses nothing. The day
// is tapped before the cell is fetched.
void ScreenTour::chooseRescheduleStart() {
    auto view = std::dynamic_pointer_cast<RescheduleView>(Cmain::myOrder.lock()->getChildByName("RescheduleView"));
    if (!view) return;
    tap(h().find("RescheduleView.myPage.info.timeMc.dayMc2"));
    tap(*view->slots().cell(2, 16));
}

void ScreenTour::openOrderReview() {
    openOrdersTab();
    Cmain::myOrder.lock()->nav->push(std::make_shared<ClientOrderRecordView>("t1", "9"));
    passTransition();
}

void ScreenTour::openFavourites() {
    start();
    login();
    shell()->selectTab(3);
    passTransition();
    Cmain::myAccount.lock()->addCollect();
    passTransition();
}

// Unlike the way to a project, this one must switch the list by its second title before a
// technician row can be tapped.
void ScreenTour::openFavouriteTechnician() {
    openFavourites();
    runOut();
    tapOn("ClientCollectView.myPage.titleBar2");
    tapOn("service0");
    passTransition();
}

void ScreenTour::openFavouriteProject() {
    openFavourites();
    runOut();
    tapOn("project0");
    passTransition();
}

void ScreenTour::openLessons() {
    start();
    tapOn("ClientMainView.myPage.info.btn4");
    passTransition();
}

void ScreenTour::openLesson() {
    openLessons();
    runOut();
    tapOn("lesson0");
    passTransition();
}

void ScreenTour::openSettings() {
    start();
    login();
    shell()->selectTab(4);
    passTransition();
}

void ScreenTour::openFeedback() {
    openSettings();
    tapOn("ClientSettingView.myPage.btn1");
    passTransition();
}

// Taking the focus away ends the typing before the button is tapped. Nothing is awaited
// afterwards, so the caller decides how far the sending runs.
void ScreenTour::writeFeedback() {
    openFeedback();
    h().type("FeedBackView.myPage.contentTxt", "希望多些技师");
    stage->setFocus(nullptr);
    tapOn("FeedBackView.myPage.comBtn");
}

void ScreenTour::openShare() {
    start();
    ShareView::open("Orvessa+分享测试！", "shareFloder/share.jpg", Globe::SHARE_LINK, "居家按摩第一大");
    settle();
}

} // namespace apptest
