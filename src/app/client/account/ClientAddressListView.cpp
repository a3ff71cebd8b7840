#include "app/client/account/ClientAddressListView.h"

#include "app/AllPages.h"
#include "app/client/ClientMain.h"
#include "app/client/Cmain.h"
#include "app/client/account/AddressHost.h"
#include "app/client/main/AppointmentAnytimeView.h"
#include "app/client/main/AppointmentView.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/ClientMainView.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

namespace address {

AddressHost* host(int mode) {
    if (mode == MANAGE) return Cmain::myAccount.lock().get();
    return Cmain::myMain.lock().get();
}

bool hostShown(int mode) {
    if (mode == MANAGE) {
        auto tab = Cmain::myAccount.lock();
        return tab && tab->visible;
    }
    return booking::homeTabShown();
}

} // namespace address

ClientAddressListView::ClientAddressListView(int mode) : mode_(mode) { name = "ClientAddressListView"; }

ClientAddressListView::~ClientAddressListView() = default;

void ClientAddressListView::init() {
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "地址列表", {.onRight = [this] {
        if (isDrag()) return;
        auto* h = address::host(mode_);
        if (h && h->addNewAddress()) changeVisible();
    }});
    scroll_ = booking::listAboveTabBar(*page_);
    list_ = std::make_unique<RowList<rec::Address>>(
        *this, *scroll_, RowList<rec::Address>::Options{"AddressListBar", "address", EMPTY_TEXT},
        [](display::Sprite& row, const rec::Address& a) {
            row.child<display::TextField>("nameTxt")->setText(a.name);
            row.child<display::TextField>("telTxt")->setText(a.phone);
            row.child<display::TextField>("addressTxt")->setText(a.addr);
            row.child<display::TextField>("idTxt")->setText(a.id);
        });
    list_->onChoose([this](const rec::Address& a) { chosen(a); });
    listenRoot(Globe::ADDRESS_REFRESH, [this](display::Event&) { addressDet(); });
    addressDet();
}

void ClientAddressListView::addressDet() {
    if (!Globe::loggedIn()) return AllPages::addLogin();
    urlLoad(api::address_showAddresses, {{"page", "1"}, {"rows", "100"}, {"cId", Session::customerId()}},
            &ClientAddressListView::addressCom,
            [this](const UrlFailure&) { list_->showFailure([this] { addressDet(); }); });
}

void ClientAddressListView::addressCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    list_->show(rec::parseList<rec::Address>(rec::rows(answer)));
}

void ClientAddressListView::chosen(const rec::Address& record) {
    if (mode_ == address::MANAGE) {
        auto account = Cmain::myAccount.lock();
        if (account && account->addChangeAddress(record)) changeVisible();
    } else {
        orvessa::pushBackEvent(Globe::BACK_TOUCHED);
        choose(record);
    }
}

void ClientAddressListView::choose(const rec::Address& record) {
    auto main = booking::homeTab();
    if (!main) return;
    if (ClientMainView::AnytimeBol) {
        if (auto anytime = std::dynamic_pointer_cast<AppointmentAnytimeView>(main->myAnytime.lock()))
            anytime->showAddress(record);
        return;
    }
    if (ClientMain::appointmentBol)
        if (auto appointment = main->myAppointment.lock()) appointment->showAddress(record);
}

void ClientAddressListView::backClick() {
    if (!address::hostShown(mode_)) return;
    clearFn();
    if (mode_ == address::MANAGE) {
        if (auto account = Cmain::myAccount.lock(); account && account->myPage) account->myPage->changeVisible(true);
        return;
    }
    auto main = booking::homeTab();
    if (!main) return;
    if (ClientMainView::AnytimeBol)
        main->myAnytime.changeVisible(true);
    else if (ClientMain::appointmentBol)
        main->myAppointment.changeVisible(true);
}

} // namespace app
