#pragma once

#include "app/kit/MySprite.h"
#include "app/kit/Placeholder.h"

namespace app {

/// Adds a coupon to the account by its code; the coupon lists that listen reload. It opens over
/// the account's coupon lists or a booking's coupon choice and goes back to the page below.
class ClientNewCouponView : public MySprite {
public:
    ClientNewCouponView();
    void init() override;
    void clearFnOver() override { removeSelf(); }

    static constexpr const char* HINT_TEXT = "请输入优惠代码";
    static constexpr const char* NO_CODE_TEXT = "\r请输入优惠代码！";
    static constexpr const char* ADDED_TEXT = "\r添加成功！";
    static constexpr const char* REFUSED_TEXT = "\r添加失败，请检查优惠代码！";

private:
    void add();
    void leave();

    display::SpritePtr page_;
    display::TextFieldPtr codeTxt_;
    display::DisplayObjectPtr btn1_;
    Placeholder hint_;
};

} // namespace app
