#pragma once

#include <memory>
#include <string>

#include "app/client/account/AddressMode.h"
#include "app/client/main/BookingDraft.h"
#include "app/kit/MySprite.h"
#include "app/records/Records.h"
#include "display/TextField.h"

namespace app {

class ScrollArea;

/// The last page of a booking by project or by technician: the chosen project, technician and
/// start, the night note, the address and coupon choices and the server's total. It saves the
/// order, closes the booking pages behind it, hands the order to the payment choice and, once
/// that order is first seen paid, sends the three confirmation texts.
class AppointmentView : public MySprite, public AddressTaker {
public:
    static constexpr const char* NIGHT_TEXT = "22:00以后的订单需收取25%的额外服务费，作为交通补贴哦！";
    static constexpr const char* NO_ADDRESS_TEXT = "\r请选择地址！";
    static constexpr const char* NOT_PAID_TEXT = "\r支付未成功，请重新支付！";
    static constexpr const char* NO_COUPON_TEXT = "未选择";

    explicit AppointmentView(BookingDraftPtr draft);
    ~AppointmentView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// The address list's choice.
    void showAddress(const rec::Address& record) override;
    /// The coupon choice: its label and the customer's copy id; the price is asked again.
    void showCoupon(const std::string& text, const std::string& couponId);

    /// True when the start hour ("2026-03-09 22:00") is 22 or later, or before 5.
    static bool nightStart(const std::string& start);

    const std::string& curAdd() const { return draft_->addressId; }
    const std::string& curCoupon() const { return draft_->couponId; }
    const BookingDraft& draft() const { return *draft_; }
    const std::string& totalPrice() const { return totalPrice_; }
    const std::string& curOrderId() const { return curOrderId_; }
    const std::string& curOrderNum() const { return curOrderNum_; }
    ScrollArea& scroll() { return *scroll_; }

private:
    /// Room above and below the night note in its band.
    static constexpr double NIGHT_BAND_MARGIN = 8;
    void closeNightBand();
    double addressNameY_ = 0;

    /// What the confirmation texts say, copied when the order was saved.
    struct Booked {
        std::string customerPhone, serName, serTel, serTime, addName, addTel, addAddress;
    };

    void onTap(display::Event& e);
    void askPrice();
    void save();
    void saved(const Json& answer);
    void pay();
    void checkState(display::Event& e);
    void sendTexts();

    display::SpritePtr page_, content_;
    display::TextFieldPtr proTxt_, proPriceTxt_, serTxt_, timeTxt_, attTxt_, youhuiTxt_, priceTxt_, addressTxt_,
        addressNameTxt_;
    display::DisplayObjectPtr backMc_, btn4_, btn5_, btn6_, btn8_;
    display::SpritePtr headMc_;
    std::unique_ptr<ScrollArea> scroll_;

    BookingDraftPtr draft_;
    std::string totalPrice_;
    /// The coupon the last accepted price was for; a save needs the price of the current choice.
    std::string pricedCoupon_;
    bool priced_ = false;
    /// The choice to put back when the price of a new coupon is refused.
    std::string previousCoupon_, previousCouponText_;
    RequestHandle quote_;
    std::string curOrderId_, curOrderNum_;
    Booked booked_;
    /// A payment choice this page opened has not yet been answered by a state check.
    bool paying_ = false;
    bool textsSent_ = false;
};

} // namespace app
