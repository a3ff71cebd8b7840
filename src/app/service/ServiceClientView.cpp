/*
 * Shows a technician's clients as scrolling rows that can be ordered two ways and tapped to call
 * or text. init() builds the page and starts load(); loaded() turns the single answer into the row
 * list and two index orders. A tab tap then only rearranges the rows, with no new request. A row
 * tap is traced from the touched object back to its record, whose number goes to the system.
 */
#include "app/service/ServiceClientView.h"

#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Api.h"
#include "artwork/Artwork.h"
#include "platform/SystemLinks.h"

namespace app {

ServiceClientView::ServiceClientView() { name = "ServiceClientView"; }
ServiceClientView::~ServiceClientView() = default;

void ServiceClientView::init() {
    clientBol = false;
    page_ = addChild(artwork::make("ServiceClientInfoPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "我的客户");
    // Both tabs list the same clients; the second tab's container stays empty, the rows are
    // placed in the selected tab's order.
    page_->child<display::DisplayObject>("info2")->visible = false;
    scroll_ = std::make_unique<ScrollArea>(page_->child<display::DisplayObject>("maskMc"),
                                           page_->child<display::Sprite>("info1"));
    // The list's window reaches from the mask's top down to the bottom edge of the screen.
    scroll_->setMaskHeight(Globe::SCREEN_HEIGHT - scroll_->maskTop());
    scroll_->layout();
    list_ = std::make_unique<RowList<Client>>(
        *this, *scroll_, RowList<Client>::Options{"ServiceClientInfoBar", "client", NO_CLIENTS_TEXT},
        [](display::Sprite& row, const Client& c) {
            auto tel = row.child<display::TextField>("telTxt");
            tel->visible = false;
            tel->setText(c.phone);
            row.child<display::TextField>("nameTxt")->setText(c.name);
            row.child<display::TextField>("dateTxt")->setText(c.lastDate.empty() ? "0" : c.lastDate);
            row.child<display::TextField>("timesTxt")->setText(std::to_string(c.times) + "次");
        });
    tabMask_ = page_->child<display::DisplayObject>("titleBarMask");
    for (int n = 1; n <= 2; ++n) {
        tabControls_[n - 1] = page_->child<display::DisplayObject>("titleBar" + std::to_string(n));
        bindTap(tabControls_[n - 1], [this, n] { selectTab(n); });
    }
    // One listener on the page serves all the rows; the drag check keeps scrolling from starting a
    // call.
    listenOn(*this, display::EventType::tap, [this](display::Event& e) {
        if (!isDrag()) rowTapped(e.target);
    });
    load();
}

void ServiceClientView::load() {
    urlLoad(api::customer_findByTechnician, {{"page", "1"}, {"rows", "100"}, {"tId", Session::technicianId()}},
            &ServiceClientView::loaded, [this](const UrlFailure&) { list_->showFailure([this] { load(); }); });
}

void ServiceClientView::loaded(const Json& answer) {
    if (!rec::ok(answer)) return;
    auto clients = ServiceFormat::clients(rec::parseList<rec::Customer>(rec::rows(answer)));
    // Both orders hold positions in `clients`, so they are worked out before the list is moved
    // away. Service counts 2, 5, 5 give the byTimes order 1, 2, 0.
    orders_[0] = ServiceFormat::byLastService(clients);
    orders_[1] = ServiceFormat::byTimes(clients);
    list_->show(std::move(clients));
    // The tab may have been switched while the answer was under way, so tab_ decides, not the
    // first tab.
    list_->arrange(orders_[tab_ - 1]);
}

void ServiceClientView::selectTab(int tab) {
    tabMask_->x = tabControls_[tab - 1]->x;
    tab_ = tab;
    list_->arrange(orders_[tab_ - 1]);
}

// Relies on rows() and records() sharing one index, whichever tab's order is on screen. A tap on a
// row outside both of its icons does nothing.
void ServiceClientView::rowTapped(const display::DisplayObject* target) {
    const auto& rows = list_->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!isWithin(target, rows[i])) continue;
        const auto& phone = list_->records()[i].phone;
        if (isWithin(target, rows[i]->child<display::DisplayObject>("callMc"))) handOver("tel:", phone);
        if (isWithin(target, rows[i]->child<display::DisplayObject>("textMc"))) handOver("sms:", phone);
        return;
    }
}

void ServiceClientView::handOver(const char* scheme, const std::string& number) {
    // The number comes from the server, so it must pass dialable() before it becomes part of a
    // system link.
    if (!ServiceFormat::dialable(number) || !services().links) return;
    services().links->open(scheme + number);
}

} // namespace app
