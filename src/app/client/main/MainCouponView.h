#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/kit/MySprite.h"
#include "app/kit/RowList.h"
#include "app/records/Records.h"

namespace app {

class ScrollArea;

/// The coupons the customer can use now, one row per copy held; a row hands its label and the
/// copy's id to the appointment beneath and goes back to it.
class MainCouponView : public MySprite {
public:
    MainCouponView();
    ~MainCouponView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    void load();
    void couponCom(const Json& answer);

    /// "2015.6.30" from "2015-06-30T00:00:00".
    static std::string dateText(const std::string& time);

    static constexpr const char* EMPTY_TEXT = "暂无可用的优惠券";
    /// Said instead when none is usable and an unpaid order holds a copy the customer has.
    static constexpr const char* OCCUPIED_TEXT = "该优惠券已被未付款订单占用";

    const std::vector<display::SpritePtr>& rows() const { return list_->rows(); }

private:
    /// One copy of a coupon the customer holds.
    struct Copy {
        rec::Coupon coupon;
        rec::Coupon::Copy copy;
    };
    void chosen(const Copy& c);

    display::SpritePtr page_;
    std::unique_ptr<ScrollArea> scroll_;
    std::unique_ptr<RowList<Copy>> list_;
};

} // namespace app
