/*
 * Gathers a project and an address for one on-call order and sends them in a single request. The
 * two choice buttons push other pages onto the stack, and the choices come back through showPro
 * and showAddress. The project is kept in this page's own fields while the address id goes into
 * the shared draft, and send reads both places.
 */
#include "app/client/main/AppointmentAnytimeView.h"

#include "app/AllPages.h"
#include "app/client/account/ClientAddressListView.h"
#include "app/client/main/project/OrderProjectFirstView.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"

namespace app {

AppointmentAnytimeView::AppointmentAnytimeView(BookingDraftPtr draft) : draft_(std::move(draft)) {
    name = "AppointmentAnytimeView";
}

void AppointmentAnytimeView::init() {
    page_ = addChild(artwork::make("ClientAppointmentAnytimePage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "随叫随到");
    projectTxt_ = page_->child<display::TextField>("projectTxt");
    addressTxt_ = page_->child<display::TextField>("addressTxt");
    btn1_ = page_->child<display::DisplayObject>("btn1");
    btn2_ = page_->child<display::DisplayObject>("btn2");
    comBtn_ = page_->child<display::DisplayObject>("comBtn");
    // The page does not scroll, so its taps are not filtered for drags.
    bindTap(btn1_,
            [this] {
                if (auto nav = stack()) nav->push(std::make_shared<OrderProjectFirstView>(draft_));
            },
            {.afterDrag = true});
    bindTap(btn2_,
            [this] {
                // The address list needs a customer, so a guest gets the login instead; choosing a
                // project above asks for none.
                if (!Globe::loggedIn()) return AllPages::addLogin();
                if (auto nav = stack()) nav->push(std::make_shared<ClientAddressListView>(address::CHOOSE));
            },
            {.afterDrag = true});
    bindTap(comBtn_, [this] { send(); }, {.afterDrag = true});
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });
}

void AppointmentAnytimeView::showPro(const nlohmann::json& project, const std::string& time, const std::string& price,
                                     const std::string& id, const std::string& price2) {
    // The duration and price as the project path shows them, under the name.
    projectTxt_->setText(rec::Project::parse(project).name + "\r" + time + "min ￥" + price);
    // Only the id and price2 reach the server, as projectId and mony; price is used for the text
    // above alone.
    curPro_ = id;
    curMoney_ = price2;
}

void AppointmentAnytimeView::showAddress(const rec::Address& record) {
    addressTxt_->setText(record.name + " " + record.phone + "\r" + record.addr);
    // send checks this draft field, not the text shown, so an id already in the draft also counts
    // as chosen.
    draft_->addressId = record.id;
}

// Stops at the first thing missing, in the order project, address, login, so each press gives one
// notice at most.
void AppointmentAnytimeView::send() {
    if (curPro_.empty()) return toast(NO_PROJECT_TEXT);
    if (draft_->addressId.empty()) return toast(NO_ADDRESS_TEXT);
    if (!Globe::loggedIn()) return AllPages::addLogin();
    urlLoad(
        api::orderform_saveOnCallOrderform,
        {{"projectId", curPro_}, {"addressId", draft_->addressId}, {"cId", Session::customerId()}, {"mony", curMoney_}},
        [](const Json& answer) {
            // A refusal keeps both choices, so the customer can press again; only an accepted
            // request goes on to the back event.
            if (!rec::ok(answer)) return toast(REFUSED_TEXT);
            toast(DONE_TEXT);
            orvessa::pushBackEvent(Globe::BACK_TOUCHED);
        },
        {}, {.control = comBtn_.get()});
}

} // namespace app
