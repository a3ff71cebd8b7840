/*
 * Lists the technician's orders in tabs, where a tab may cover several order states. Since the
 * server is asked for one state at a time, loadState() chains the requests, adding each answer
 * below the rows already gathered and showing the list as it grows. A tab tap cancels the pending
 * request and starts a new chain. A chosen row opens its detail through the hosting Smain.
 */
#include "app/service/ServiceOrderView.h"

#include "app/data/Globe.h"
#include "app/kit/Session.h"
#include "app/kit/TabbedList.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Api.h"
#include "app/service/Smain.h"
#include "artwork/Artwork.h"

namespace app {

ServiceOrderView::ServiceOrderView() { name = "ServiceOrderView"; }
ServiceOrderView::~ServiceOrderView() = default;

void ServiceOrderView::init() {
    clientBol = false;
    page_ = addChild(artwork::make("ClientOrderPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "我的订单");
    auto mask = page_->child<display::DisplayObject>("maskMc");
    tabs_ = std::make_unique<TabbedList>(*page_, "bar", TABS, mask);
    tabs_->scroll().setMaskHeight(Globe::SCREEN_HEIGHT - mask->y);
    for (int n = 1; n <= TABS; ++n) tabs_->layout(n);

    list_ = std::make_unique<RowList<rec::Order>>(
        *this, tabs_->scroll(), RowList<rec::Order>::Options{"OrderListBar", "order", NO_ORDERS_TEXT},
        [](display::Sprite& row, const rec::Order& o) {
            // The row answers the touch as a whole, so its text fields do not become targets of
            // their own.
            row.mouseChildren = false;
            row.child<display::TextField>("nameTxt")->setText(o.name);
            if (o.project) row.child<display::TextField>("projectTxt")->setText(o.projectName);
            if (!o.start.empty())
                // The time too: two orders on one day must be told apart.
                row.child<display::TextField>("dateTxt")->setText(rec::startText(o.start));
            row.child<display::TextField>("idTxt")->setText(o.id);
        });
    list_->onChoose([this](const rec::Order& o) {
        // Keeps a second tap from opening the detail again while this page is giving way to the
        // next.
        if (!backClickAble || !visible) return;
        if (auto* shell = stack() ? stack()->host<Smain>() : nullptr) shell->addOrderDet(o.id);
    });
    for (int n = 1; n <= TABS; ++n)
        bindTap(page_->child<display::DisplayObject>("bar" + std::to_string(n)), [this, n] {
            // Switched first, because loadTab() reads the tab to load from curPage().
            tabs_->switchTo(n);
            loadTab();
        });
    loadTab();
}

// Before init() has made the tabs, the first one counts as selected.
int ServiceOrderView::curPage() const { return tabs_ ? tabs_->curPage() : 1; }

void ServiceOrderView::loadTab() {
    request_.cancel();
    loadState(curPage(), 0, {});
}

// With two codes, step 0 shows the first state's orders, step 1 shows those followed by the
// second's, and step 2 ends the chain. Orders thus stand in the sequence of the codes, not by
// date. `above` carries the rows gathered so far.
void ServiceOrderView::loadState(int tab, std::size_t step, std::vector<rec::Order> above) {
    const auto codes = rec::orderTabStates(tab);
    if (step >= codes.size()) return;
    request_ = urlLoad(
        api::orderform_pageQueryByTechnicianAndState,
        {{"page", "1"}, {"rows", "100"}, {"tId", Session::technicianId()}, {"state", std::string(codes[step])}},
        [this, tab, step, above = std::move(above)](const Json& answer) mutable {
            // Only the selected tab's newest load is ever pending (a tab tap cancels it).
            if (!rec::ok(answer) || tab != curPage()) return;
            auto orders = std::move(above);
            for (auto& o : rec::parseList<rec::Order>(rec::rows(answer))) orders.push_back(std::move(o));
            // Shown before the move below hands the rows to the next step.
            list_->show(orders);
            loadState(tab, step + 1, std::move(orders));
        },
        [this, tab](const UrlFailure&) {
            // A failure at any step offers a retry of the whole tab, which starts again from step
            // 0 with no rows gathered.
            if (tab == curPage()) list_->showFailure([this] { loadTab(); });
        });
}

} // namespace app
