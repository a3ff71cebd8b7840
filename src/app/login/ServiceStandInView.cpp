/*
 * Shows the technician's name from the stored user record and offers a way out. The button and the
 * back action both end in logout, which closes the session, clears the kept credentials and brings
 * the customer shell back.
 */
#include "app/login/ServiceStandInView.h"

#include "app/AllPages.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/login/Logout.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

ServiceStandInView::ServiceStandInView() { name = "ServiceStandInView"; }

void ServiceStandInView::init() {
    clientBol = false;
    inNum = 0;
    auto page = addChild(artwork::make("ServiceStandInPage"));
    TitleBar::bind(*this, *page, "工作台");
    page->child<display::TextField>("nameTxt")->setText(rec::Technician::parse(Globe::USER_OBJ).shownName());
    auto logoutBtn = page->child<display::DisplayObject>("logoutBtn");
    listenOn(*logoutBtn, display::EventType::tap, [this](display::Event&) {
        // A touch that ended as a drag must not log anybody out.
        if (!isDrag()) logout();
    });
}

void ServiceStandInView::logout() {
    // Keeps a second tap or a back action from logging out again once the page has left.
    if (hasLeft()) return;
    // Comes before clearFn because the request is sent through this page.
    logOut(*this);
    Globe::CUR_ACCOUNT.clear();
    Globe::CUR_PASSWORD.clear();
    AllPages::myCView.changeVisible(true);
    clearFn();
}

} // namespace app
