#include "app/client/order/ClientOrderView.h"

#include "app/AllPages.h"
#include "app/client/main/BookingPages.h"
#include "app/client/order/ClientOrderDetView.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TabbedList.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Api.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

namespace {

constexpr const char* kRowPrefix = "order";

std::size_t slot(int tab) { return static_cast<std::size_t>(tab - 1); }

} // namespace

ClientOrderView::ClientOrderView() { name = "ClientOrderView"; }
ClientOrderView::~ClientOrderView() = default;

void ClientOrderView::init() {
    // The bottom of the orders tab's stack: it stands in place and has nowhere to go back to.
    inNum = 0;
    backable = false;
    page_ = addChild(artwork::make("ClientOrderPage"));
    page_->name = "myPage";
    TitleBar::Options bar;
    bar.back = false;
    TitleBar::bind(*this, *page_, "我的订单", bar);

    auto mask = page_->child<display::DisplayObject>("maskMc");
    tabs_ = std::make_unique<TabbedList>(*page_, "bar", TABS, mask);
    tabs_->scroll().setMaskHeight(Globe::SCREEN_HEIGHT - booking::tabBarHeight() - mask->y);
    for (int n = 1; n <= TABS; ++n) tabs_->layout(n);
    empty_ = std::make_unique<EmptyLine>(tabs_->scroll());

    listenOn(*this, display::EventType::tap, [this](display::Event& e) { clickFn(e); });
    listenRoot(Globe::ORDER_REFRESH, [this](display::Event&) { refreshAll(); });
    // No request yet: the first load comes from the login or from a tab tap.
}

int ClientOrderView::curPage() const { return tabs_ ? tabs_->curPage() : 1; }

void ClientOrderView::refreshAll() {
    // Nobody to list for: a request without a customer would only be refused.
    if (tabs_ && Globe::loggedIn()) loadTab(curPage());
}

void ClientOrderView::clearnAll() {
    if (!tabs_) return;
    for (int n = 1; n <= TABS; ++n) {
        // An answer still on its way belongs to the customer who just left: it must not fill
        // the emptied list.
        requests_[slot(n)].cancel();
        tabs_->clearRows(n);
        tabs_->layout(n);
    }
    empty_->say("");
}

void ClientOrderView::loadTab(int tab) {
    // A newer load of a tab replaces the older one, so a double tap or a reload while a load
    // runs never puts the same orders in twice.
    requests_[slot(tab)].cancel();
    // Nothing is said of a tab until its orders came.
    if (tab == curPage()) empty_->say("");
    loadOrder({.tab = tab, .step = 0});
}

void ClientOrderView::loadOrder(const OrderLoad& load) {
    const auto codes = rec::orderTabStates(load.tab);
    if (load.step >= codes.size()) return;
    requests_[slot(load.tab)] = urlLoad(
        api::orderform_pageQueryByCustomerAndState,
        {{"page", "1"}, {"rows", "100"}, {"cId", Session::customerId()}, {"state", std::string(codes[load.step])}},
        [this, load](const Json& answer) { projectUrlCom(load, answer); });
}

void ClientOrderView::projectUrlCom(const OrderLoad& load, const Json& answer) {
    if (!rec::ok(answer)) return;
    // The first state of a load replaces the tab's rows; a further one (tab 3's "2" after its
    // "0") comes below them, and only once the first answered.
    addBars(load.tab, rec::parseList<rec::Order>(rec::rows(answer)), load.step == 0);
    const bool last = load.step + 1 >= rec::orderTabStates(load.tab).size();
    if (last && load.tab == curPage()) empty_->say(tabs_->info(load.tab)->numChildren() == 0 ? NO_ORDERS_TEXT : "");
    loadOrder({.tab = load.tab, .step = load.step + 1});
}

void ClientOrderView::addBars(int tab, const std::vector<rec::Order>& orders, bool replace) {
    if (replace) tabs_->clearRows(tab);
    auto& info = *tabs_->info(tab);
    for (const auto& o : orders) {
        auto row = artwork::make("OrderListBar");
        row->name = kRowPrefix + std::to_string(info.numChildren());
        row->child<display::TextField>("nameTxt")->setText(o.name);
        row->child<display::TextField>("projectTxt")->setText(o.projectName);
        // The time too: two orders on one day must be told apart.
        row->child<display::TextField>("dateTxt")->setText(rec::startText(o.start));
        row->child<display::TextField>("idTxt")->setText(o.id);
        tabs_->addRow(tab, row);
    }
    tabs_->layout(tab);
}

void ClientOrderView::clickFn(display::Event& e) {
    if (isDrag()) return;
    if (!Globe::loggedIn()) return AllPages::addLogin();
    if (const int tab = tabs_->tabOf(e.target)) {
        tabs_->switchTo(tab);
        loadTab(tab);
        return;
    }
    const auto& info = *tabs_->info(curPage());
    for (int i = 0; i < info.numChildren(); ++i) {
        auto row = std::dynamic_pointer_cast<display::Sprite>(info.childAt(i));
        if (row && isWithin(e.target, row)) return openOrder(*row);
    }
}

void ClientOrderView::openOrder(const display::Sprite& row) {
    // A second tap while the page slides away would open the order a second time.
    if (!backClickAble) return;
    auto nav = stack();
    if (!nav) return;
    const std::string orderId = row.child<display::TextField>("idTxt")->text();
    nav->push(std::make_shared<ClientOrderDetView>(orderId, std::to_string(curPage())));
}

} // namespace app
