#pragma once

#include <memory>
#include <vector>

#include "app/kit/MySprite.h"
#include "app/kit/RequestHandle.h"
#include "app/kit/RowList.h"
#include "app/records/Records.h"

namespace app {

class TabbedList;

/// The technician's orders in five tabs by state (the customer's tabs: tab 3 lists the orders
/// under way and then those with an additional amount due). Read only: a row opens the order.
class ServiceOrderView : public MySprite {
public:
    static constexpr int TABS = 5;
    static constexpr const char* NO_ORDERS_TEXT = "暂无订单";

    ServiceOrderView();
    ~ServiceOrderView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    int curPage() const;

private:
    /// Loads the selected tab afresh; a load still under way is dropped, so its rows never
    /// land in another tab or twice in this one.
    void loadTab();
    void loadState(int tab, std::size_t step, std::vector<rec::Order> above);

    display::SpritePtr page_;
    std::unique_ptr<TabbedList> tabs_;
    std::unique_ptr<RowList<rec::Order>> list_;
    RequestHandle request_;
};

} // namespace app
