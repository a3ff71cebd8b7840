#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "app/kit/EmptyLine.h"
#include "app/kit/MySprite.h"
#include "app/kit/RequestHandle.h"
#include "app/kit/RowList.h"
#include "app/records/Records.h"

namespace app {

class TabbedList;

/// The customer's orders in five tabs by state; the first page of the orders tab, alive for the
/// whole run. Filled at login, emptied at logout, reloaded on "orderRefresh".
class ClientOrderView : public MySprite {
public:
    static constexpr int TABS = 5;
    /// Said in the window when a tab's orders came and there were none.
    static constexpr const char* NO_ORDERS_TEXT = "暂无订单";

    ClientOrderView();
    ~ClientOrderView() override;

    void init() override;

    /// Reloads the current tab from scratch (login, "orderRefresh").
    void refreshAll();
    /// Empties every tab (logout); the current tab stays.
    void clearnAll();

    /// The tab shown, 1 to 5.
    int curPage() const;
    TabbedList& tabs() { return *tabs_; }

private:
    /// One list request of a tab's load: which tab asked, which of the tab's state codes it
    /// asks for, and the orders the load's earlier states brought.
    struct OrderLoad {
        int tab = 1;
        std::size_t step = 0;
        std::vector<rec::Order> orders;
    };

    /// Starts a new load of `tab`; a load of that tab still under way is dropped.
    void loadTab(int tab);
    /// Sends one list request for the state code of `load.step`.
    void loadOrder(const OrderLoad& load);
    void projectUrlCom(const OrderLoad& load, const Json& answer);
    void clickFn(display::Event& e);
    void openOrder(const rec::Order& order);

    display::SpritePtr page_;
    std::unique_ptr<TabbedList> tabs_;
    /// Per tab: its orders, in its own content.
    std::array<std::unique_ptr<RowList<rec::Order>>, TABS> lists_;
    /// Per tab: its request in flight. Cancelling one drops its answer, so only the newest
    /// load of a tab is ever heard.
    std::array<RequestHandle, TABS> requests_{};
    std::unique_ptr<EmptyLine> empty_;
};

} // namespace app
