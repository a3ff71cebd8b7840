#include "app/client/account/ClientAddressListView.h"

#include <cstdlib>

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
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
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
    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    listenRoot(Globe::ADDRESS_REFRESH, [this](display::Event&) { addressDet(); });
    addressDet();
}

void ClientAddressListView::addressDet() {
    if (!Globe::loggedIn()) return AllPages::addLogin();
    urlLoad(api::address_showAddresses, {{"page", "1"}, {"rows", "100"}, {"cId", rec::text(Globe::USER_OBJ, "id")}},
            &ClientAddressListView::addressCom);
}

void ClientAddressListView::addressCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    scroll_->clearRows();
    rows_.clear();
    records_.clear();
    for (const auto& r : rec::rows(answer)) {
        auto row = artwork::make("AddressListBar");
        row->name = "address" + std::to_string(rows_.size());
        row->child<display::TextField>("nameTxt")->setText(rec::text(r, "name"));
        row->child<display::TextField>("telTxt")->setText(rec::text(r, "phoneNum"));
        row->child<display::TextField>("addressTxt")->setText(rec::text(r, "addr"));
        row->child<display::TextField>("idTxt")->setText(rec::text(r, "id"));
        row->child<display::TextField>("sizeTxt")->setText(std::to_string(rows_.size()));
        scroll_->addRow(row);
        rows_.push_back(row);
        records_.push_back(r);
    }
    scroll_->layout();
}

void ClientAddressListView::onTap(display::Event& e) {
    if (isDrag()) return;
    for (const auto& row : rows_) {
        if (!isWithin(e.target, row)) continue;
        const auto index =
            static_cast<std::size_t>(std::atoi(row->child<display::TextField>("sizeTxt")->text().c_str()));
        if (index >= records_.size()) return;
        const Json record = records_[index];
        if (mode_ == address::MANAGE) {
            auto account = Cmain::myAccount.lock();
            if (account && account->addChangeAddress(record)) changeVisible();
        } else {
            orvessa::pushBackEvent(Globe::BACK_TOUCHED);
            choose(record);
        }
        return;
    }
}

void ClientAddressListView::choose(const Json& record) {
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
