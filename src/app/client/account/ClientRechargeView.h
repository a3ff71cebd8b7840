#pragma once

#include <optional>
#include <string>

#include "app/kit/MySprite.h"
#include "app/kit/Placeholder.h"
#include "display/TextField.h"

namespace app {

/// A recharge of the balance: takes an amount and opens the online payment page for it. Back
/// from the payment page, it logs in again for the new balance and returns to the balance page.
class ClientRechargeView : public MySprite {
public:
    ClientRechargeView();
    void init() override;
    /// Back from the payment page refreshes the balance and returns; back from the amount
    /// returns at once.
    void backClick() override;
    void clearFnOver() override { removeSelf(); }

    static constexpr const char* HINT_TEXT = "请输入充值金额";
    static constexpr const char* NO_AMOUNT_TEXT = "\r请输入充值金额！";
    static constexpr const char* BAD_AMOUNT_TEXT = "\r请输入正确的充值金额！";

    /// The amount as the payment page's address carries it ("007.50 " gives "7.5"), or the
    /// toast that refuses the text.
    struct Amount {
        std::string money;
        std::string refusal;
    };
    static Amount readAmount(const std::string& typed);

    bool paying() const;

private:
    void recharge();
    void refresh();
    void leave();

    display::SpritePtr page_;
    display::SpritePtr frame_;
    display::TextFieldPtr moneyTxt_;
    display::DisplayObjectPtr btn1_;
    Placeholder hint_;
    RequestHandle refresh_;
};

} // namespace app
