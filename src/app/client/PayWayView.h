#pragma once

#include <string>

#include "app/data/Globe.h"
#include "app/kit/MySprite.h"

namespace app {

/// "checkState", raised when a payment choice closes: the order it was opened for, so a page
/// reads the state only of the order it asked to be paid.
class CheckStateEvent : public display::Event {
public:
    explicit CheckStateEvent(std::string orderId) : Event(Globe::CHECK_STATE), orderId(std::move(orderId)) {}
    std::string orderId;
};

/// The payment choice: a sheet on the top layer over every page, for an order's price (caller
/// state "1") or the additional amount of an order in progress ("3"). The online way shows the
/// server's payment page in the web view under a frame with a back control; the balance way
/// pays at once; cash is refused. However it closes, it raises "checkState" and "orderRefresh",
/// once.
class PayWayView : public MySprite {
public:
    static constexpr const char* NO_BALANCE_TEXT = "\r余额不足，请重新选择支付方式！";
    static constexpr const char* NO_CASH_TEXT = "\r暂时不支持现金支付！";
    static constexpr const char* PAID_TEXT = "\r支付成功";

    PayWayView(std::string orderId, std::string state, std::string money, std::string tId = "");
    ~PayWayView() override;

    /// Makes the sheet and puts it on the top layer.
    static std::shared_ptr<PayWayView> open(std::string orderId, std::string state, std::string money,
                                            std::string tId = "");

    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// "1" online, "2" balance, "3" cash.
    const std::string& curWay() const { return curWay_; }
    bool closed() const { return closed_; }
    /// Ends the sheet; a second call does nothing.
    void close();

private:
    void confirm();
    void paid();

    std::string orderId_, state_, money_, tId_;
    std::string curWay_ = "1";
    bool closed_ = false;
    display::SpritePtr page_, sheet_, frame_;
    display::DisplayObjectPtr signMc_, comBtn_, canBtn_;
    RequestHandle balance_;
};

} // namespace app
