#pragma once

#include <array>
#include <memory>
#include <vector>

#include "app/kit/MySprite.h"
#include "app/kit/RowList.h"
#include "app/kit/TabbedList.h"
#include "app/records/Records.h"

namespace app {

/// The customer's coupons in three tabs: used, usable and expired; one row per copy the
/// customer holds. All three load once at opening; an added code reloads the usable ones.
class ClientCouponView : public MySprite {
public:
    ClientCouponView();
    ~ClientCouponView() override;
    void init() override;
    void clearFnOver() override { removeSelf(); }

    static constexpr int TABS = 3;
    static constexpr const char* EMPTY_TEXT = "暂无优惠券";

    /// One row: a coupon and one of the customer's copies of it.
    struct Copy {
        rec::Coupon coupon;
        rec::Coupon::Copy copy;
    };
    /// The rows of a list answer: every copy of every coupon, in order.
    static std::vector<Copy> copiesOf(const Json& answer);

    int curPage() const { return tabs_->curPage(); }
    const std::vector<Copy>& rowsOf(int tab) const { return copies_.at(static_cast<std::size_t>(tab - 1)); }

private:
    /// Loads tab `tab`; with `chain`, the tabs after it follow one by one.
    void load(int tab, bool chain);
    void listed(int tab, bool chain, const Json& answer);
    void showTab(int tab);

    display::SpritePtr page_;
    std::unique_ptr<TabbedList> tabs_;
    std::unique_ptr<RowList<Copy>> list_;
    std::array<std::vector<Copy>, TABS> copies_;
    std::array<RequestHandle, TABS> requests_;
};

} // namespace app
