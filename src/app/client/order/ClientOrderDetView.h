#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/kit/MySprite.h"
#include "app/records/Records.h"
#include "display/TextField.h"

namespace app {

class OrderTools;
class PayWayView;
class ScrollArea;

/// One order of the logged-in customer with the actions its state allows: pay, pay the
/// additional amount, cancel, review. Until the server has answered, the page shows what the
/// list tab it came from promises; from then on the order's own state decides, so a row that
/// went stale never offers paying a cancelled order.
class ClientOrderDetView : public MySprite {
public:
    static constexpr const char* TITLE = "订单信息";
    static constexpr const char* CANCELLED_TEXT = "\r订单已成功取消！";
    /// Asked before a paid order is cancelled; an unpaid one goes at once.
    static constexpr const char* CANCEL_QUESTION = "确定取消该订单？";
    /// Content heights: no action, one action row, two action rows.
    static constexpr double PLAIN_HEIGHT = 1225;
    static constexpr double ONE_ACTION_HEIGHT = 1385;
    static constexpr double TWO_ACTIONS_HEIGHT = 1465;

    /// `tab` is the list tab it was opened from, "1" to "5".
    ClientOrderDetView(std::string orderId, std::string tab);
    ~ClientOrderDetView() override;

    const std::string& orderId() const { return orderId_; }
    const std::string& tab() const { return tab_; }

    void init() override;
    void showPage() override;
    void clearFnOver() override { removeSelf(); }

    const std::string& technicianId() const { return technicianId_; }
    /// The state code the buttons follow: the tab's until the server told the order's own.
    const std::string& shownState() const { return shownState_; }
    ScrollArea& scroll() { return *scroll_; }

private:
    /// Which of the action controls a state offers.
    struct Actions {
        bool pay = false, cancelUnpaid = false, cancelPaid = false, payExtra = false, review = false;
        double height = PLAIN_HEIGHT;
    };
    static Actions tabActions(std::string_view tab);
    /// An order without its technician (one on call, until the service assigns one) cannot be
    /// paid yet.
    static Actions stateActions(const rec::Order& order);

    void onTap(display::Event& e);
    void checkState(display::Event& e);
    void loadOrder(bool afterPayment);
    void orderUrlCom(const Json& answer, bool afterPayment);
    void showState(std::string_view state);
    void showActions(const Actions& a);
    void fillFields(const rec::Order& order);
    void loadScore();
    void pay(const std::string& state, const std::string& money);
    void cancel(const display::DisplayObjectPtr& control);
    /// The two-button dialog over a paid order's cancel; its confirm sends the cancel.
    void askCancel(const display::DisplayObjectPtr& control);
    void closeCancelQuestion();
    bool shownPaid() const;
    void orderCancelCom(const Json& answer);
    void openReview();
    /// The mask ends above the tab bar, and above btn3 while it shows.
    void fitMask();
    /// After the content changed height: back inside the window in 0.3 s.
    void sendBookedTexts();
    void sendCancelTexts();
    /// The customer's text, then one staff text (the order's contact, time and address between
    /// `staffHead` and `staffTail`) to the technician and the operator.
    // A staff text from the order's customer, phone, start and address.
    using StaffText = std::string (*)(std::string_view, std::string_view, std::string_view, std::string_view);
    void sendTexts(std::string customerText, StaffText staffText);
    bool paymentOpen() const;
    bool cancelling() const;

    std::string orderId_, tab_;
    std::string technicianId_;
    std::string money_ = "0", addMoney_ = "0";
    std::string shownState_;
    /// The last order record the server sent; the texts are written from it.
    rec::Order order_;
    bool reviewed_ = false;
    bool bookedTextsSent_ = false;
    bool cancelled_ = false;

    display::SpritePtr page_, info_;
    display::DisplayObjectPtr backMc_, btn1_, btn2_, btn3_, btn4_, btn5_, shareBtn_;
    display::TextFieldPtr stateTxt_, nameTxt_, serTxt_, proTxt_, moneyTxt_, dateTxt_, money2Txt_, money3Txt_,
        youhuiTxt_, addressTxt_, remarktxt_;
    display::Color drawnStateColor_ = 0;
    std::unique_ptr<ScrollArea> scroll_;
    std::unique_ptr<OrderTools> tools_;
    /// The payment choice this page opened, while it is open.
    std::weak_ptr<PayWayView> payWay_;
    bool paying_ = false;
    /// Heard only while the cancel question is open.
    display::Subscription twoAttCom_, twoAttCan_;
};

} // namespace app
