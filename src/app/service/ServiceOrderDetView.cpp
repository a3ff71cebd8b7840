/*
 * Shows a single order, chosen by the id given at construction, on the customer's detail page with
 * its actions hidden. init() prepares the page and the scrolling and then requests the order;
 * loaded() fills in the texts, sharing fillOrder() with the current order page.
 */
#include "app/service/ServiceOrderDetView.h"

#include "app/data/Globe.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Api.h"
#include "app/records/Records.h"
#include "app/service/ServiceFormat.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

ServiceOrderDetView::ServiceOrderDetView(std::string orderId) : orderId_(std::move(orderId)) {
    name = "ServiceOrderDetView";
}
ServiceOrderDetView::~ServiceOrderDetView() = default;

void ServiceOrderDetView::init() {
    clientBol = false;
    page_ = addChild(artwork::make("ClientOrderDetPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "订单信息");
    info_ = page_->child<display::Sprite>("info");
    // The technician only reads the order: none of the customer's actions.
    for (const char* control : {"shareBtn", "btn3", "info.btn1", "info.btn2", "info.btn4", "info.btn5"})
        page_->child<display::DisplayObject>(control)->visible = false;
    // The background gets its full height before the scroll area is laid out over info_, which
    // contains it.
    info_->child<display::DisplayObject>("backMc")->setHeight(CONTENT_HEIGHT);
    scroll_ = std::make_unique<ScrollArea>(page_->child<display::DisplayObject>("maskMc"), info_);
    scroll_->setMaskHeight(Globe::SCREEN_HEIGHT - scroll_->maskTop());
    scroll_->layout();
    urlLoad(api::orderform_findById, {{"id", orderId_}}, &ServiceOrderDetView::loaded);
}

void ServiceOrderDetView::loaded(const Json& answer) {
    const Json& record = rec::at(answer, "orderform");
    // Without a usable order the page is left as init() made it.
    if (!rec::ok(answer) || !record.is_object()) return;
    const auto order = rec::Order::parse(record);
    // The technician's detail names no state.
    info_->child<display::TextField>("stateTxt")->setText("");
    // The order's amount goes to money2Txt and the additional one to money3Txt, which shows "￥ 0"
    // when there is none.
    ServiceFormat::fillOrder(*info_, order, "money2Txt");
    info_->child<display::TextField>("money3Txt")->setText(ServiceFormat::yuan(order.additional));
    // Without a remark the field keeps its artwork text.
    if (order.remark) info_->child<display::TextField>("remarktxt")->setText(*order.remark);
}

} // namespace app
