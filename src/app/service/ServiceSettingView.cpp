/*
 * Fills the settings page once from the logged-in technician's record and turns its three buttons
 * into ways to other pages. The buttons share open, which finds the Smain shell through the
 * navigation stack and calls the add method it was given, so this page creates none of those pages
 * itself.
 */
#include "app/service/ServiceSettingView.h"

#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/records/Records.h"
#include "app/service/ServiceFormat.h"
#include "app/service/Smain.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

ServiceSettingView::ServiceSettingView() { name = "ServiceSettingView"; }

void ServiceSettingView::init() {
    clientBol = false;
    page_ = addChild(artwork::make("ServiceSettingPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "我的设置");
    const auto me = Session::technician();
    page_->child<display::TextField>("areaTxt")->setText(me.serverRange);
    page_->child<display::TextField>("timeTxt")->setText(ServiceFormat::workHours(me.workTime));
    bindTap(page_->child<display::DisplayObject>("btn1"), [this] { open(&Smain::addScore); });
    bindTap(page_->child<display::DisplayObject>("btn2"), [this] { open(&Smain::addProject); });
    bindTap(page_->child<display::DisplayObject>("btn3"), [this] { open(&Smain::addClient); });
}

void ServiceSettingView::open(void (Smain::*add)()) {
    // A tap that lands while the page is hidden or not backClickAble opens nothing.
    if (!backClickAble || !visible) return;
    // Without a stack, or with a host that is no Smain, the tap has no effect.
    auto s = stack();
    if (auto* shell = s ? s->host<Smain>() : nullptr) (shell->*add)();
}

} // namespace app
