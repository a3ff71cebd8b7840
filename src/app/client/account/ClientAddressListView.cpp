/*
 * Loads the customer's addresses into a row list and acts on the tapped row according to the mode.
 * init builds the page and calls addressDet, whose answer passes through addressCom into the list;
 * the refresh event runs the same load again. The right title button pushes the new-address page
 * onto the stack this page is in.
 */
#include "app/client/account/ClientAddressListView.h"

#include "app/AllPages.h"
#include "app/client/account/AddressMode.h"
#include "app/client/account/ClientNewAddressView.h"
#include "app/client/main/BookingPages.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

ClientAddressListView::ClientAddressListView(int mode) : mode_(mode) { name = "ClientAddressListView"; }

ClientAddressListView::~ClientAddressListView() = default;

void ClientAddressListView::init() {
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "地址列表", {.onRight = [this] {
        if (isDrag()) return;
        if (auto nav = stack()) nav->push(std::make_shared<ClientNewAddressView>());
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

// Without a login the login page is opened and nothing is sent. One request asks for up to 100
// rows and no further page follows. After a failure the list gets a retry that calls this method
// again.
void ClientAddressListView::addressDet() {
    if (!Globe::loggedIn()) return AllPages::addLogin();
    urlLoad(api::address_showAddresses, {{"page", "1"}, {"rows", "100"}, {"cId", Session::customerId()}},
            &ClientAddressListView::addressCom,
            [this](const UrlFailure&) { list_->showFailure([this] { addressDet(); }); });
}

void ClientAddressListView::addressCom(const Json& answer) {
    // A refused answer leaves the rows already on show.
    if (!rec::ok(answer)) return;
    list_->show(rec::parseList<rec::Address>(rec::rows(answer)));
}

void ClientAddressListView::chosen(const rec::Address& record) {
    auto nav = stack();
    if (!nav) return;
    if (mode_ == address::MANAGE) {
        nav->push(std::make_shared<ClientChangeAddressView>(record));
        return;
    }
    // The page beneath is looked up before the back event, while this page still has its place in
    // the stack. The cast gives null when that page takes no address, and the tap then only goes
    // back.
    auto taker = std::dynamic_pointer_cast<AddressTaker>(nav->below(*this));
    orvessa::pushBackEvent(Globe::BACK_TOUCHED);
    if (taker) taker->showAddress(record);
}

} // namespace app
