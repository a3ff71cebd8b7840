/*
 * Runs the technician's home page: profile, location, busy badge and the ways into the other
 * pages. Each location fix sets off a chain: locate() waits for the position, located() shows the
 * address and reports the coordinates, and checkBusy() then asks for the current order and sets
 * the badge. The technician's id is taken once at the start and handed down the chain. Navigation
 * goes through the Smain that hosts the page stack.
 */
#include "app/service/ServiceMainView.h"

#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/location/BaiduLocationEvent.h"
#include "app/location/BaiduMapGetLocation.h"
#include "app/manager/Api.h"
#include "app/records/Records.h"
#include "app/service/Smain.h"
#include "artwork/Artwork.h"

namespace app {

ServiceMainView::ServiceMainView() { name = "ServiceMainView"; }

void ServiceMainView::init() {
    page_ = addChild(artwork::make("ServiceMainPage"));
    page_->name = "myPage";
    // The root of the workspace: nowhere to go back to.
    TitleBar::Options bar;
    bar.back = false;
    TitleBar::bind(*this, *page_, "我的首页", bar);
    const auto me = Session::technician();
    page_->child<display::TextField>("nameTxt")->setText(me.name);
    addressTxt_ = page_->child<display::TextField>("addressTxt");
    busyMc_ = page_->child<display::DisplayObject>("busyMc");
    // Stays hidden until checkBusy() finds an order under way.
    busyMc_->visible = false;
    headMc_ = page_->child<display::Sprite>("headMc");

    bindTap(page_->child<display::DisplayObject>("logoutBtn"), [this] {
        // Without a stack, or with a host that is not a Smain, the tap is ignored.
        if (auto shell = stack() ? stack()->host<Smain>() : nullptr) shell->logout();
    });
    bindTap(page_->child<display::DisplayObject>("moneyBtn"), [this] { open(&Smain::addCurOrder); });
    bindTap(page_->child<display::DisplayObject>("orderBtn"), [this] { open(&Smain::addOrder); });
    bindTap(page_->child<display::DisplayObject>("incomeBtn"), [this] { open(&Smain::addIncome); });
    bindTap(page_->child<display::DisplayObject>("settingBtn"), [this] { open(&Smain::addSetting); });
    bindTap(page_->child<display::DisplayObject>("relocationBtn"), [this] { locate(); });

    // The first fix starts by itself; relocationBtn runs the same chain again.
    locate();
    // Without a photo the artwork's own head stays; otherwise it is replaced only once the picture
    // has arrived.
    if (!me.photo.empty())
        picLoad(me.photo, [this](const display::BitmapPtr& picture) {
            // The head sits in the artwork's round ring.
            auto head = PictureStrip::round(*picture);
            // Sized after rounding, to the width of 120 given here; the old children are removed
            // so that pictures do not pile up.
            PictureStrip::fitWidth(*head, 120);
            headMc_->removeChildren();
            headMc_->addChild(head);
        });
}

// Takes the Smain method to call as a member pointer, so the four entries share one guard and one
// host lookup.
void ServiceMainView::open(void (Smain::*add)()) {
    // A second tap while the next page slides in would open it twice.
    if (!backClickAble || !visible) return;
    auto s = stack();
    if (auto* shell = s ? s->host<Smain>() : nullptr) (shell->*add)();
}

void ServiceMainView::locate() {
    // The technician of this fix: a later login's id never gets this fix's position.
    const std::string technicianId = Session::technicianId();
    // The listener is added before startLocation(), so even a fix that completes during that call
    // is heard.
    auto where = std::make_shared<BaiduMapGetLocation>();
    // Heard while the home lives: logging out ends the fix's follow-ups.
    listenOn(*where, BaiduLocationEvent::COMPLETE, [this, technicianId](display::Event& e) {
        // The cast is unchecked: whatever dispatches COMPLETE must send a BaiduLocationEvent.
        located(technicianId, static_cast<BaiduLocationEvent&>(e).location);
    });
    where->startLocation();
}

void ServiceMainView::located(const std::string& technicianId, const Json& where) {
    // The text comes from Globe::LOCATION, which has to be set by the time the fix completes;
    // `where` supplies only the coordinates. The answer to the report is not read, so even a
    // refusal leads on to checkBusy().
    addressTxt_->setText(Globe::LOCATION);
    // The coordinates of the resolved address, in the map provider's system.
    urlLoad(api::technician_update,
            {{"id", technicianId},
             {"latitude", rec::text(where, "result.location.lat")},
             {"longitude", rec::text(where, "result.location.lng")}},
            [this, technicianId](const Json&) { checkBusy(technicianId); }, {}, {.loading = false});
}

void ServiceMainView::checkBusy(const std::string& technicianId) {
    urlLoad(api::orderform_findCurrentOrderform, {{"rows", "20"}, {"tId", technicianId}},
            [this](const Json& answer) {
                // A refused answer says nothing about the order, so the badge keeps its last
                // state.
                if (!rec::ok(answer)) return;
                // Cleared first, so an order finished since the last check, or no order at all,
                // takes the badge away.
                busyMc_->visible = false;
                const Json& order = rec::at(answer, "orderform");
                if (order.is_object() && rec::Order::parse(order).is(rec::OrderState::underWay))
                    busyMc_->visible = true;
            },
            {}, {.loading = false});
}

} // namespace app
