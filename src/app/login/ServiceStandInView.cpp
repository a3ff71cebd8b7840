#include "app/login/ServiceStandInView.h"

#include "app/data/Globe.h"
#include "app/manager/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

ServiceStandInView::ServiceStandInView() { name = "ServiceStandInView"; }

void ServiceStandInView::init() {
    clientBol = false;
    inNum = 0;
    backable = false;
    auto page = addChild(artwork::make("ServiceStandInPage"));
    page->child<display::TextField>("titleBar.titleTxt")->setText("工作台");
    page->child<display::DisplayObject>("titleBar.backBtn")->visible = false;
    page->child<display::DisplayObject>("titleBar.addBtn")->visible = false;
    const auto& user = Globe::USER_OBJ;
    page->child<display::TextField>("nameTxt")->setText(rec::textOr(user, "name", rec::text(user, "phoneNum")));
}

} // namespace app
