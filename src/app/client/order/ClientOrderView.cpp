#include "app/client/order/ClientOrderView.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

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

using rec::Json;

constexpr const char* kRowPrefix = "order";

std::size_t slot(int tab) { return static_cast<std::size_t>(tab - 1); }

/// `orders` with `more` added, each order once (an order that moved between two states while a
/// tab asked for both comes in both answers: the later answer is the newer), latest start
/// first as the server lists one state, orders without a start last.
std::vector<rec::Order> byStart(const std::vector<rec::Order>& orders, std::vector<rec::Order> more) {
    std::vector<rec::Order> all;
    std::map<std::string, std::size_t> at;
    for (auto* list : {&orders, static_cast<const std::vector<rec::Order>*>(&more)})
        for (const auto& o : *list) {
            if (const auto seen = at.find(o.id); !o.id.empty() && seen != at.end()) {
                all[seen->second] = o;
                continue;
            }
            at[o.id] = all.size();
            all.push_back(o);
        }
    std::vector<std::pair<std::string, std::size_t>> keys;
    for (std::size_t i = 0; i < all.size(); ++i) keys.emplace_back(rec::startText(all[i].start), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<rec::Order> out;
    out.reserve(all.size());
    for (const auto& k : keys) out.push_back(std::move(all[k.second]));
    return out;
}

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
    for (int n = 1; n <= TABS; ++n) {
        // The tab's line is the page's own: it speaks of the tab on view once its orders came.
        lists_[slot(n)] = std::make_unique<RowList<rec::Order>>(
            *this, tabs_->scroll(), RowList<rec::Order>::Options{"OrderListBar", kRowPrefix, "", tabs_->info(n)},
            [](display::Sprite& row, const rec::Order& o) {
                row.child<display::TextField>("nameTxt")->setText(o.name);
                row.child<display::TextField>("projectTxt")->setText(o.projectName);
                // The time too: two orders on one day must be told apart.
                row.child<display::TextField>("dateTxt")->setText(rec::startText(o.start));
                row.child<display::TextField>("idTxt")->setText(o.id);
            });
        lists_[slot(n)]->onChoose([this](const rec::Order& o) {
            if (!Globe::loggedIn()) return AllPages::addLogin();
            openOrder(o);
        });
        tabs_->layout(n);
    }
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
        lists_[slot(n)]->show({});
    }
    empty_->say("");
}

void ClientOrderView::loadTab(int tab) {
    // A newer load of a tab replaces the older one, so a double tap or a reload while a load
    // runs never puts the same orders in twice.
    requests_[slot(tab)].cancel();
    // Nothing is said of a tab until its orders came.
    if (tab == curPage()) empty_->say("");
    loadOrder({.tab = tab, .step = 0, .orders = {}});
}

void ClientOrderView::loadOrder(const OrderLoad& load) {
    const auto codes = rec::orderTabStates(load.tab);
    if (load.step >= codes.size()) return;
    requests_[slot(load.tab)] = urlLoad(
        api::orderform_pageQueryByCustomerAndState,
        {{"page", "1"}, {"rows", "100"}, {"cId", Session::customerId()}, {"state", std::string(codes[load.step])}},
        [this, load](const Json& answer) { projectUrlCom(load, answer); },
        [this, load](const UrlFailure&) {
            // The tab keeps the rows it has; with none, the person learns why and may try again.
            if (load.tab == curPage() && lists_[slot(load.tab)]->rows().empty())
                empty_->say(RowList<rec::Order>::RETRY_TEXT);
        });
}

void ClientOrderView::projectUrlCom(const OrderLoad& load, const Json& answer) {
    if (!rec::ok(answer)) return;
    // Each answer of a load shows at once, merged with the load's earlier ones (tab 3's "0"
    // and "2"); a further state is asked only once the one before answered.
    auto& list = *lists_[slot(load.tab)];
    OrderLoad next{.tab = load.tab,
                   .step = load.step + 1,
                   .orders = byStart(load.orders, rec::parseList<rec::Order>(rec::rows(answer)))};
    list.show(next.orders);
    const bool last = next.step >= rec::orderTabStates(load.tab).size();
    if (last && load.tab == curPage()) empty_->say(list.rows().empty() ? NO_ORDERS_TEXT : "");
    loadOrder(next);
}

void ClientOrderView::clickFn(display::Event& e) {
    if (isDrag()) return;
    if (!Globe::loggedIn()) return AllPages::addLogin();
    if (const int tab = tabs_->tabOf(e.target)) {
        tabs_->switchTo(tab);
        loadTab(tab);
    } else if (empty_->text() == RowList<rec::Order>::RETRY_TEXT && isWithin(e.target, empty_->field())) {
        loadTab(curPage());
    }
}

void ClientOrderView::openOrder(const rec::Order& order) {
    // A second tap while the page slides away would open the order a second time.
    if (!backClickAble) return;
    if (auto nav = stack()) nav->push(std::make_shared<ClientOrderDetView>(order.id, std::to_string(curPage())));
}

} // namespace app
