// The order detail, opened from a tab of the order list, driven as a customer would: the
// actions the order's state allows, its fields, cancelling, paying and the review check.
#include <gtest/gtest.h>

#include "../main/BookingFixture.h"
#include "app/AttTwoBtnView.h"
#include "app/client/ClientOrder.h"
#include "app/client/PayWayView.h"
#include "app/client/order/ClientOrderDetView.h"
#include "app/client/order/ClientOrderRecordView.h"
#include "app/client/order/ClientOrderView.h"
#include "app/client/order/OrderTools.h"
#include "app/client/order/RescheduleView.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/manager/BalanceEvent.h"
#include "display/TextField.h"
#include "wire/SmsTemplates.h"

using namespace app;

namespace {

// The state text turns GREEN for the states -1, 0, 2 and 1, and GREY for -2. The unpaid -3 gets
// neither: it keeps the colour it was drawn with.
constexpr display::Color GREEN = 0xFF0ABB64;
constexpr display::Color GREY = 0xFF999999;
// The signed-in account's number, not the order's 13700002222. Texts to the customer go to this
// one, while texts to the staff quote the order's, so a mix-up of the two shows.
constexpr const char* CUSTOMER_PHONE = "13800001111";
constexpr const char* TECHNICIAN_PHONE = "13900001111";

// Runs the order tab on scripted answers. A test builds an answer with order(), hands it to
// open(), which pushes the detail of order 9, reads the page through buttons(), field() and
// texts(), and closes it with leave() before the next open(). One app serves the cases of a test
// until useStage() makes way for another, so requests and Globe values carry over from case to
// case.
class OrderDetail : public apptest::BookingFixture {
protected:
    // Tall enough that every action of the page shows without scrolling.
    OrderDetail() { useStage(640, 1800); }

    // Calls ClientFixture's version by name, so an override in a class between the two would be
    // passed over. On top come an order without a review and texts that are accepted; a test
    // scripts the same operation again to change either.
    void scriptDefaults() override {
        ClientFixture::scriptDefaults();
        answerCities(cities({{"sh", "上海"}}));
        http->on(api::comment_findCommentByOrderformId).json({{"message", "1"}, {"comments", Json::array()}});
        http->on(api::customer_sendMessage).json({{"message", "1"}});
    }
    void useStage(int w, int hgt) {
        // The app of the last stage goes first, as a new run would find things.
        if (root) {
            // The pages leave the stage, root is let go and resetAll() runs, all before
            // makeStage() puts up the next stage. With no root there is nothing to take down.
            stage->removeChildren();
            root.reset();
            orvessa::resetAll();
        }
        makeStage(w, hgt);
        setNow(10, 0);
        // No app runs on the new stage yet, so the next open() has to call start() and sign in
        // again.
        started_ = false;
    }

    /// An answer of orderform_findById for order 9; `changes` replace fields (null removes one).
    static Json order(const char* state, const Json& changes = Json::object()) {
        // The amounts agree: the price 218 less the coupon's 20 makes the 198 of mony, and
        // addMoney stands apart. mony and price come as text, addMoney and the coupon's value as
        // numbers, so the page has to read both forms.
        Json o = {{"id", "9"},
                  {"state", state},
                  {"name", "王芳"},
                  {"phone", "13700002222"},
                  {"time", "2026-03-09T22:30:00"},
                  {"addr", "上海市 浦东区 世纪大道1号"},
                  {"remark", "请带精油"},
                  {"mony", "198"},
                  {"addMoney", 50.5},
                  {"coupons", {{"type", "0"}, {"value", 20}}},
                  {"projects", Json::array({{{"name", "中式推拿"}, {"time", "60"}, {"price", "218"}}})},
                  {"technicians", Json::array({{{"id", "t1"}, {"name", "李静"}, {"phoneNum", TECHNICIAN_PHONE}}})}};
        // A change replaces the whole field, so a new coupons object must bring both type and
        // value. A null erases the key; a test that wants the key present but null sets it on the
        // finished answer, as FieldTexts does.
        for (auto& [k, v] : changes.items()) {
            if (v.is_null())
                o.erase(k);
            else
                o[k] = v;
        }
        return {{"message", "1"}, {"orderform", o}};
    }

    std::shared_ptr<ClientOrder> tab() { return Cmain::myOrder.lock(); }
    std::shared_ptr<ClientOrderDetView> page() { return tab() ? tab()->nav->find<ClientOrderDetView>() : nullptr; }
    // Looks only at the last child of myTop. With two payment choices open it gives the upper one,
    // and it is null when something else lies there.
    std::shared_ptr<PayWayView> sheet() {
        if (!orvessa::myTop || orvessa::myTop->numChildren() == 0) return nullptr;
        return std::dynamic_pointer_cast<PayWayView>(orvessa::myTop->children().back());
    }

    /// Opens order 9 from list tab `fromTab`, as a row tap does, with `answer` as the server's.
    void open(int fromTab, const Json& answer, bool hold = false) {
        // Only the first call starts the app, signs the customer in and goes to shell tab 2, the
        // orders. Later calls push onto the same tab, so USER_OBJ keeps what earlier cases left in
        // it.
        if (!started_) {
            start();
            Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", CUSTOMER_PHONE}};
            shell()->selectTab(2);
            passTransition();
            started_ = true;
        }
        // Scripted before the push, since the page asks for its order as it opens. With hold the
        // answer waits for http->release(), which leaves time to see what the page shows from
        // fromTab alone.
        auto& script = http->on(api::orderform_findById).json(answer);
        if (hold) script.hold();
        tab()->nav->push(std::make_shared<ClientOrderDetView>("9", std::to_string(fromTab)));
        passTransition();
    }
    void leave() {
        back();
        passTransition();
    }

    static std::string at(const std::string& child) { return "ClientOrderDetView.myPage." + child; }
    // btn3 is a child of the page itself and stays put while info scrolls; the other four lie
    // inside info and move with it.
    static std::string button(int n) { return n == 3 ? at("btn3") : at("info.btn" + std::to_string(n)); }
    /// The action controls on view, "btn1 btn4".
    std::string buttons() {
        std::string out;
        for (int n = 1; n <= 5; ++n)
            if (h().find(button(n)).visible) out += (out.empty() ? "btn" : " btn") + std::to_string(n);
        return out;
    }
    display::TextField& field(const std::string& name) { return h().get<display::TextField>(at("info." + name)); }
    double contentHeight() { return h().find(at("info.backMc")).height(); }
    // The window's height when it reaches down to the tab bar, that is, with no review button to
    // make room for.
    double fullMask() { return Globe::SCREEN_HEIGHT - Cmain::myBtns->height() - page()->scroll().maskTop(); }

    // Each entry is the number, a space and the message, in the order sent. Entries pile up until
    // http->clearRequests(), so a later case clears them or compares with an earlier size.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& r : http->requestsFor(api::customer_sendMessage))
            out.push_back(*r.var("phoneNum") + " " + *r.var("msg"));
        return out;
    }
    // Needs the payment choice open, and the answers to the payment and to the order's next
    // reading scripted beforehand.
    void payFromBalance() {
        tapOn("payWay2");
        tapOn("PayWayView.myPage.sheetMc.comBtn");
        settle();
    }

    bool started_ = false;
};

// Each order is looked at twice. While the answer is held the page goes by the list tab it was
// opened from; once released, the order's own state decides, even where the two disagree. A row of
// tab 1 whose order is -2 by now first offers btn1 and btn4, then nothing.
TEST_F(OrderDetail, ActionsAndStateFollowTheOrderAsTheServerTellsIt) {
    struct Case {
        int tab;
        const char* state;
        // Before the answer: what the tab promises.
        const char* tabButtons;
        const char* tabText;
        double tabHeight;
        // After it: what the order's state allows.
        const char* buttons;
        const char* text;
        display::Color color; // 0: not checked
        // 1225 is the content without a row of controls, 1385 with one and 1465 with two. btn3
        // stands outside the content, so state 1 reaches 1385 through its receipt, not its review
        // button.
        double height;
    };
    const Case cases[] = {
        {1, "-3", "btn1 btn4", "未付款", 1465, "btn1 btn4", "未付款", 0, 1465},
        // A paid order's second row is its move (the order's tools).
        {2, "-1", "btn2", "未开始", 1385, "btn2", "未开始", GREEN, 1465},
        {3, "0", "", "进行中", 1225, "", "进行中", GREEN, 1225},
        {3, "2", "", "进行中", 1225, "btn5", "进行中", GREEN, 1385},
        {4, "1", "btn3", "已完成", 1225, "btn3", "已完成", GREEN, 1385},
        {5, "-2", "", "已取消", 1225, "", "已取消", GREY, 1225},
        // Rows that went stale while the list was open.
        {1, "-2", "btn1 btn4", "未付款", 1465, "", "已取消", GREY, 1225},
        {1, "-1", "btn1 btn4", "未付款", 1465, "btn2", "未开始", GREEN, 1465},
        {1, "2", "btn1 btn4", "未付款", 1465, "btn5", "进行中", GREEN, 1385},
        {2, "-2", "btn2", "未开始", 1385, "", "已取消", GREY, 1225},
        {4, "-2", "btn3", "已完成", 1225, "", "已取消", GREY, 1225},
        // A state this app does not know offers nothing.
        {1, "7", "btn1 btn4", "未付款", 1465, "", "", 0, 1225},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab) + ", state " + c.state);
        open(c.tab, order(c.state), true);
        ASSERT_TRUE(page());
        EXPECT_EQ(h().text(at("titleBar.titleTxt")), "订单信息");
        EXPECT_FALSE(h().find(at("titleBar.addBtn")).visible);
        EXPECT_EQ(buttons(), c.tabButtons);
        EXPECT_EQ(field("stateTxt").text(), c.tabText);
        EXPECT_NEAR(contentHeight(), c.tabHeight, 1e-6);
        // Taken before the answer, because the table has no colour for -3: that state is compared
        // with what was drawn.
        const display::Color drawn = field("stateTxt").format().color;

        http->release(api::orderform_findById);
        settle();
        EXPECT_EQ(*http->last(api::orderform_findById)->var("id"), "9");
        EXPECT_EQ(buttons(), c.buttons);
        EXPECT_EQ(field("stateTxt").text(), c.text);
        if (c.color) { EXPECT_EQ(field("stateTxt").format().color, c.color); }
        if (c.tab == 1 && std::string_view(c.state) == "-3") {
            EXPECT_EQ(field("stateTxt").format().color, drawn) << "the unpaid order as drawn";
        }
        EXPECT_NEAR(contentHeight(), c.height, 1e-6);
        EXPECT_FALSE(h().find(at("shareBtn")).visible);
        const bool review = std::string_view(c.buttons) == "btn3";
        // The review button takes 128 from the window: its own 88, and 20 above and 20 below it.
        EXPECT_NEAR(page()->scroll().maskHeight(), fullMask() - (review ? 88 + 40 : 0), 1e-6);
        // Whatever acts on the paid order or its additional amount stands where paying would.
        EXPECT_EQ(h().find(button(2)).y, h().find(button(1)).y);
        EXPECT_EQ(h().find(button(5)).y, h().find(button(1)).y);
        leave();
        EXPECT_FALSE(page());
    }
}

// How each field is worded and what it shows when its source is missing. Absent and null amounts
// both read ￥ 0, while a missing technician, project, time, remark or coupon leaves its field
// empty. The time loses its T and seconds: 2026-03-09T22:30:00 reads 2026-03-09 22:30.
TEST_F(OrderDetail, FieldTexts) {
    struct Case {
        const char* what;
        Json changes;
        const char *ser, *pro, *money, *date, *money2, *money3, *coupon, *remark;
        // The amounts arrive as null rather than absent.
        bool nullAmounts = false;
    };
    // Coupon type 0 takes an amount off, so 20 reads 20元. Types 1 and 2 are rates, worded in
    // tenths of the price: 0.85 times ten reads 8.5折, and the text 0.8 reads 8折 without a decimal.
    const Case cases[] = {
        {"every field", Json::object(), "李静", "中式推拿/60min", "￥ 218", "2026-03-09 22:30", "￥ 198", "￥ 50.5",
         "20元优惠券", "请带精油"},
        {"a discount, no amounts",
         {{"coupons", {{"type", "1"}, {"value", 0.85}}}, {"mony", nullptr}, {"addMoney", nullptr}},
         "李静",
         "中式推拿/60min",
         "￥ 218",
         "2026-03-09 22:30",
         "￥ 0",
         "￥ 0",
         "8.5折优惠券",
         "请带精油"},
        {"null amounts, a whole discount",
         {{"coupons", {{"type", "2"}, {"value", "0.8"}}}},
         "李静",
         "中式推拿/60min",
         "￥ 218",
         "2026-03-09 22:30",
         "￥ 0",
         "￥ 0",
         "8折优惠券",
         "请带精油",
         true},
        {"on call, nothing optional",
         {{"technicians", Json::array()},
          {"projects", Json::array()},
          {"time", nullptr},
          {"remark", nullptr},
          {"coupons", nullptr}},
         "",
         "",
         "",
         "",
         "￥ 198",
         "￥ 50.5",
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json answer = order("0", c.changes);
        // order() would erase a null, so these two are set on the finished answer and reach the
        // page as null.
        if (c.nullAmounts)
            for (const char* k : {"mony", "addMoney"}) answer["orderform"][k] = nullptr;
        open(3, answer);
        EXPECT_EQ(field("nameTxt").text(), "王芳");
        EXPECT_EQ(field("serTxt").text(), c.ser);
        EXPECT_EQ(field("proTxt").text(), c.pro);
        EXPECT_EQ(field("moneyTxt").text(), c.money);
        EXPECT_EQ(field("dateTxt").text(), c.date);
        EXPECT_EQ(field("money2Txt").text(), c.money2);
        EXPECT_EQ(field("money3Txt").text(), c.money3);
        EXPECT_EQ(field("youhuiTxt").text(), c.coupon);
        EXPECT_EQ(field("addressTxt").text(), "上海市 浦东区 世纪大道1号");
        EXPECT_EQ(field("remarktxt").text(), c.remark);
        leave();
    }
}

// Cancels an unpaid order, a paid one and an unpaid one on call. The answer is held, so that a
// second tap falls while the request is on its way; after the release the state, toast, refresh
// event, balance and texts are checked. The loop is followed by two ways in which nothing changes:
// the question dismissed and the server refusing.
TEST_F(OrderDetail, CancelAtOnceWithItsToastRefreshAndTextsOnce) {
    struct Case {
        int tab;
        const char* state;
        int control;
        bool technician;
    };
    const std::string staff =
        "【Sorvia】Tibbun客服提醒您有个订单取消了，顾客：王芳,13700002222，预约时间：2026-03-09T22:"
        "30:00，地址：上海市 浦东区 世纪大道1号，没关系继续加油哦！";
    const std::string customer = std::string(CUSTOMER_PHONE) +
                                 " 【Sorvia】您的订单已成功取消，不知为何就这么离我而去，Tibbun们期待下次为您服务。";
    // A paid order's price goes back to the balance: the app reads its balance again.
    Globe::CUR_ACCOUNT = CUSTOMER_PHONE;
    Globe::CUR_PASSWORD = "secret88";
    // Only the paid case asks for this. After its cancel the app signs in again with the account
    // and password above, and 446 from this answer takes the place of the 198.5 set in the loop.
    http->on(api::customer_login)
        .json({{"message", "1"},
               {"type", "customer"},
               {"customer", {{"id", "c1"}, {"phoneNum", CUSTOMER_PHONE}, {"balance", 446}}}});
    // An order on call cannot be paid before its technician is assigned: btn2 is its one action.
    for (const auto& c : {Case{1, "-3", 4, true}, Case{2, "-1", 2, false}, Case{1, "-3", 2, false}}) {
        SCOPED_TRACE("btn" + std::to_string(c.control));
        // Texts, logins and cancellations are counted for this case alone.
        http->clearRequests();
        open(c.tab, order(c.state, c.technician ? Json::object() : Json{{"technicians", Json::array()}}));
        // Set again in each pass, since the paid case leaves 446 behind and the unpaid one after
        // it has to end with 198.5 untouched.
        Globe::USER_OBJ["balance"] = 198.5;
        int refreshes = 0, balances = 0;
        auto sub = orvessa::root()->listen(Globe::ORDER_REFRESH, [&](display::Event&) { ++refreshes; });
        auto balance = orvessa::root()->listen(BalanceEvent::AddBalance, [&](display::Event&) { ++balances; });
        const double mask = page()->scroll().maskHeight();
        http->on(api::orderform_cancel).json({{"message", "1"}}).hold();
        tapOn(button(c.control));
        // A paid order asks first; an unpaid one goes at once.
        auto& dialog = *orvessa::myTwoBtnAtt;
        const bool paid = std::string(c.state) == "-1";
        EXPECT_EQ(dialog.visible, paid);
        if (paid) {
            EXPECT_EQ(dialog.myPage->child<display::TextField>("titleTxt")->text(), "确定取消该订单？");
            EXPECT_TRUE(http->requestsFor(api::orderform_cancel).empty()) << "nothing sent before the answer";
            tap(*dialog.myPage->child<display::DisplayObject>("comBtn"));
            EXPECT_FALSE(dialog.visible);
        }
        // For the paid order this tap comes after the question was answered and must not ask
        // again; for the unpaid ones the first tap has already sent the request.
        tapOn(button(c.control));
        EXPECT_FALSE(dialog.visible) << "no second question while the cancel is on its way";
        // Only the case that cancels with btn4 has btn1 beside it, so only there can a payment be
        // tried during the cancel.
        if (c.control == 4) tapOn(button(1));
        EXPECT_EQ(http->requestsFor(api::orderform_cancel).size(), 1u) << "one cancellation while it is on its way";
        EXPECT_FALSE(sheet()) << "no paying an order on its way to being cancelled";
        EXPECT_TRUE(texts().empty());
        http->release(api::orderform_cancel);
        settle();
        EXPECT_EQ(*http->last(api::orderform_cancel)->var("id"), "9");
        EXPECT_EQ(buttons(), "");
        EXPECT_NEAR(contentHeight(), 1225, 1e-6);
        EXPECT_EQ(page()->scroll().maskHeight(), mask);
        EXPECT_EQ(field("stateTxt").text(), "已取消") << "the state follows the cancel";
        EXPECT_EQ(toast(), "\r订单已成功取消！");
        EXPECT_EQ(refreshes, 1);
        const auto logins = http->requestsFor(api::customer_login);
        ASSERT_EQ(logins.size(), paid ? 1u : 0u);
        if (paid) {
            EXPECT_EQ(logins[0].var("phoneNum").value_or(""), CUSTOMER_PHONE);
            EXPECT_EQ(logins[0].var("password").value_or(""), "secret88");
        }
        EXPECT_EQ(balances, paid ? 1 : 0);
        EXPECT_EQ(BalanceEvent::of(Session::customer().balance), paid ? "446" : "198.5");
        std::vector<std::string> expected = {customer};
        // The brackets join the space to staff first: TECHNICIAN_PHONE is a plain char pointer,
        // and two of those cannot be added. The texts go to the customer, the technician if there
        // is one, and the operator, in that order.
        if (c.technician) expected.push_back(TECHNICIAN_PHONE + (" " + staff));
        expected.push_back(Globe::OPERATOR_MOBILE + " " + staff);
        EXPECT_EQ(texts(), expected);
        // Time passes and the page closes, so a text sent again by a later step would show as an
        // extra entry.
        advance(5000);
        leave();
        settle();
        EXPECT_EQ(texts(), expected) << "leaving sends no more";
    }
    // Dismissing the question sends nothing and keeps the order as it was.
    open(2, order("-1"));
    tapOn(button(2));
    ASSERT_TRUE(orvessa::myTwoBtnAtt->visible);
    tap(*orvessa::myTwoBtnAtt->myPage->child<display::DisplayObject>("canBtn"));
    settle();
    EXPECT_FALSE(orvessa::myTwoBtnAtt->visible);
    EXPECT_EQ(buttons(), "btn2");
    EXPECT_EQ(field("stateTxt").text(), "未开始");
    leave();
    // A refused cancellation changes nothing.
    open(1, order("-3"));
    // texts() still holds the two of the loop's last case, so the refusal is measured against that
    // count and not against none.
    const auto sent = texts().size();
    http->on(api::orderform_cancel).json({{"message", "0"}});
    tapOn(button(4));
    settle();
    EXPECT_EQ(buttons(), "btn1 btn4");
    EXPECT_EQ(texts().size(), sent);
}

// Paying goes through the choice of PayWayView and ends with the page reading its order again; the
// texts depend on what that reading says, not on the payment alone. The test closes a choice
// unpaid, then pays, then closes choices this page did not open. Readings are counted along the
// way: one for opening the page and one more for each choice of its own.
TEST_F(OrderDetail, PayingThePriceSendsTheBookingTextsOnceTheOrderIsPaid) {
    open(1, order("-3"));
    std::vector<double> balance;
    auto sub = orvessa::root()->listen(
        BalanceEvent::MinBalance, [&](display::Event& e) { balance.push_back(static_cast<BalanceEvent&>(e).num); });

    // Closing the choice without paying reads the order again and sends nothing.
    tapOn(button(1));
    tapOn(button(1));
    ASSERT_TRUE(sheet());
    EXPECT_EQ(orvessa::myTop->numChildren(), 1u) << "one payment choice at a time";
    // Another order's payment choice closing meanwhile is not this page's answer.
    PayWayView::open("77", "1", "10");
    // The choice for 77 now lies over this page's own. Closing it must not make the page read its
    // order, so the count stays 1 and a choice is still open; closing the remaining one brings the
    // count to 2.
    settle();
    tapOn("PayWayView.myPage.sheetMc.canBtn");
    settle();
    EXPECT_EQ(http->requestsFor(api::orderform_findById).size(), 1u);
    ASSERT_TRUE(sheet());
    tapOn("PayWayView.myPage.sheetMc.canBtn");
    settle();
    EXPECT_FALSE(sheet());
    EXPECT_EQ(http->requestsFor(api::orderform_findById).size(), 2u);
    EXPECT_EQ(buttons(), "btn1 btn4");
    EXPECT_TRUE(texts().empty());

    // Paid from the balance: the price, then the three texts once the server says "-1".
    tapOn(button(1));
    http->on(api::orderform_beforeStart).json({{"message", "1"}});
    // From here the server tells of a paid order, so the reading that follows the payment finds -1
    // where the earlier ones found -3.
    http->on(api::orderform_findById).json(order("-1"));
    payFromBalance();
    EXPECT_EQ(*http->last(api::orderform_beforeStart)->var("id"), "9");
    EXPECT_EQ(balance, std::vector<double>{198});
    EXPECT_EQ(buttons(), "btn2");
    EXPECT_EQ(field("stateTxt").text(), "未开始");
    EXPECT_EQ(toast(), "\r支付成功");
    const std::string staff =
        "【Sorvia】Tibbun客服提醒您有新订单。 顾客：王芳,13700002222，预约时间：2026-03-09T22:30:"
        "00，地址：上海市 浦东区 世纪大道1号，记得打电话去确认哦！";
    const std::vector<std::string> expected = {
        std::string(CUSTOMER_PHONE) +
            " 【Sorvia】恭喜您预约成功，美疗师李静（电话号码13900001111）已接单。您可以通过APP内‘我的订单’查看订单详情"
            "。如需帮助，请致电Tibbun客服：" +
            Globe::HOTLINE + "。",
        TECHNICIAN_PHONE + (" " + staff), Globe::OPERATOR_MOBILE + " " + staff};
    EXPECT_EQ(texts(), expected);

    // Payment choices this page did not open, for this order or another, read nothing.
    const auto reads = http->requestsFor(api::orderform_findById).size();
    // The event names this page's own order, yet the page has no choice open, so a matching id
    // alone does not make it read.
    CheckStateEvent same("9");
    orvessa::pushEvent(same);
    PayWayView::open("9", "1", "198");
    settle();
    tapOn("PayWayView.myPage.sheetMc.canBtn");
    CheckStateEvent other("77");
    orvessa::pushEvent(other);
    settle();
    EXPECT_EQ(http->requestsFor(api::orderform_findById).size(), reads);
    EXPECT_EQ(texts(), expected);
}

// State -3 alone does not tell an order on call from one waiting for payment; the empty
// technicians list does. With it btn2 replaces btn1 and btn4, and the date stays blank although
// the answer carries a time.
TEST_F(OrderDetail, AnOrderOnCallOffersCancellingOnlyAndNoStart) {
    open(1, order("-3", {{"technicians", Json::array()}}), true);
    // The tab promises paying until the order says otherwise.
    EXPECT_EQ(buttons(), "btn1 btn4");
    http->release(api::orderform_findById);
    settle();
    EXPECT_EQ(buttons(), "btn2");
    EXPECT_NEAR(contentHeight(), ClientOrderDetView::ONE_ACTION_HEIGHT, 1e-6);
    EXPECT_EQ(field("stateTxt").text(), "未付款");
    // Its time is when it was placed, not a start.
    EXPECT_EQ(field("dateTxt").text(), "");
    leave();
    // Once assigned, it is paid as any other.
    open(1, order("-3"));
    EXPECT_EQ(buttons(), "btn1 btn4");
    EXPECT_EQ(field("dateTxt").text(), "2026-03-09 22:30");
}

// btn5 pays addMoney through orderform_obligationToFinish and names the technician as well; btn1
// pays mony through orderform_beforeStart. The tab the page was opened from has no say, and an
// absent amount is paid as 0.
TEST_F(OrderDetail, EachPayButtonPaysItsOwnAmountWhateverTheTab) {
    struct Case {
        int tab;
        Json answer;
        int control;
        const char* operation;
        double amount;
    };
    const Case cases[] = {
        {3, order("2"), 5, api::orderform_obligationToFinish, 50.5},
        // A stale row of the unpaid tab: the additional amount, never the price again.
        {1, order("2", {{"addMoney", nullptr}}), 5, api::orderform_obligationToFinish, 0},
        {1, order("-3", {{"mony", nullptr}}), 1, api::orderform_beforeStart, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " from tab " + std::to_string(c.tab));
        // The check that the other operation was not asked for must cover this case alone, and
        // earlier cases have used one of the two.
        http->clearRequests();
        open(c.tab, c.answer);
        std::vector<double> balance;
        auto sub = orvessa::root()->listen(
            BalanceEvent::MinBalance, [&](display::Event& e) { balance.push_back(static_cast<BalanceEvent&>(e).num); });
        tapOn(button(c.control));
        ASSERT_TRUE(sheet());
        // Both operations would succeed, so a payment sent to the wrong one is caught by the
        // checks on the requests and not by a failing answer.
        http->on(api::orderform_obligationToFinish).json({{"message", "1"}});
        http->on(api::orderform_beforeStart).json({{"message", "1"}});
        // The order reads as finished after either payment. For btn1 that matters: a reading of -1
        // would have sent the booking texts.
        http->on(api::orderform_findById).json(order("1"));
        payFromBalance();
        const auto paid = http->last(c.operation);
        ASSERT_TRUE(paid);
        EXPECT_EQ(*paid->var("id"), "9");
        if (c.control == 5) { EXPECT_EQ(*paid->var("tId"), "t1"); }
        const char* otherOp = c.control == 5 ? api::orderform_beforeStart : api::orderform_obligationToFinish;
        EXPECT_TRUE(http->requestsFor(otherOp).empty());
        EXPECT_EQ(balance, std::vector<double>{c.amount});
        EXPECT_EQ(buttons(), "btn3");
        EXPECT_TRUE(texts().empty()) << "a finished order books nothing";
        leave();
    }
}

// The button shows until the check finds a review. An answer with message 0 counts as none even
// with a comment in it, as do an empty list, an empty text and a missing field; a list with an
// entry or a single record hides the button. The second half opens the review page and checks
// again on the return.
TEST_F(OrderDetail, TheReviewCheckHidesTheReviewButton) {
    struct Case {
        const char* what;
        Json answer;
        bool reviewed;
    };
    const Case cases[] = {
        {"an empty list", {{"message", "1"}, {"comments", Json::array()}}, false},
        {"an empty text", {{"message", "1"}, {"comments", ""}}, false},
        {"no comments", {{"message", "1"}}, false},
        {"a refusal", {{"message", "0"}, {"comments", Json::array({{{"comment", "好"}}})}}, false},
        {"a review", {{"message", "1"}, {"comments", Json::array({{{"comment", "好"}, {"credit", 5}}})}}, true},
        {"a review as a record", {{"message", "1"}, {"comments", {{"comment", "好"}}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        http->on(api::comment_findCommentByOrderformId).json(c.answer).hold();
        open(4, order("1"));
        EXPECT_EQ(buttons(), "btn3") << "until the check answers";
        const double mask = page()->scroll().maskHeight();
        http->release(api::comment_findCommentByOrderformId);
        settle();
        EXPECT_EQ(*http->last(api::comment_findCommentByOrderformId)->var("orderformId"), "9");
        EXPECT_EQ(buttons(), c.reviewed ? "" : "btn3");
        // Hiding the button does not give its room back: the window keeps the height it had with
        // it.
        EXPECT_EQ(page()->scroll().maskHeight(), mask);
        leave();
    }

    // The review opens for the order's technician, and coming back from it checks again.
    http->on(api::comment_findCommentByOrderformId).json({{"message", "1"}, {"comments", ""}});
    open(4, order("1"));
    tapOn(button(3));
    passTransition();
    EXPECT_FALSE(page()->visible);
    EXPECT_EQ(page()->x, -640);
    bool review = false;
    for (auto& child : tab()->children()) review = review || dynamic_cast<ClientOrderRecordView*>(child.get());
    EXPECT_TRUE(review);
    http->on(api::comment_findCommentByOrderformId)
        .json({{"message", "1"}, {"comments", Json::array({Json::object({{"comment", "好"}})})}});
    const auto checks = http->requestsFor(api::comment_findCommentByOrderformId).size();
    // Showing the page again is what starts the new check, which now finds the review scripted
    // above.
    tab()->nav->find<ClientOrderDetView>()->changeVisible(true);
    passTransition();
    EXPECT_EQ(http->requestsFor(api::comment_findCommentByOrderformId).size(), checks + 1);
    EXPECT_EQ(buttons(), "");
}

// One back step closes one thing. With the payment choice open it takes only that; on another
// shell tab it leaves the page alone; on the orders' tab it removes the page and the list returns
// to x 0.
TEST_F(OrderDetail, BackClosesOnlyThePaymentChoiceAndOnlyOnTheOrdersTab) {
    open(1, order("-3"));
    tapOn(button(1));
    ASSERT_TRUE(sheet());
    back();
    passTransition();
    EXPECT_FALSE(sheet());
    ASSERT_TRUE(page());
    EXPECT_TRUE(page()->visible);

    // On another tab the page keeps still.
    shell()->selectTab(1);
    passTransition();
    back();
    passTransition();
    ASSERT_TRUE(page());

    shell()->selectTab(2);
    passTransition();
    back();
    passTransition();
    EXPECT_FALSE(page());
    EXPECT_FALSE(h().exists("ClientOrderDetView"));
    EXPECT_TRUE(tab()->list()->visible);
    EXPECT_EQ(tab()->list()->x, 0);
}

TEST_F(OrderDetail, TheWindowEndsAboveTheTabBarAndTheContentSpringsBackAfterALoad) {
    // The review button stands 20 above the tab bar and the window ends 20 above it, on a
    // 16:9 screen and on a tall one.
    for (auto [w, hgt] : {std::pair{1080, 1920}, {1080, 2400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        useStage(w, hgt);
        open(4, order("1"));
        const auto& btn3 = h().find(button(3));
        const double tabBarTop = Globe::SCREEN_HEIGHT - Cmain::myBtns->height();
        EXPECT_DOUBLE_EQ(btn3.y + btn3.height(), tabBarTop - 20);
        auto& scroll = page()->scroll();
        EXPECT_DOUBLE_EQ(scroll.maskTop() + scroll.maskHeight(), btn3.y - 20);
        EXPECT_TRUE(h().visible(button(3)));
    }

    // Content taller than the window, dragged to its end, comes back inside when it shrinks.
    useStage(640, 1136);
    open(1, order("-3"));
    auto& scroll = page()->scroll();
    // The drag means something only if the content exceeds the window: two rows make 1465 on a
    // stage 1136 high.
    ASSERT_FALSE(scroll.fits());
    h().drag(at("info.nameTxt"), 0, -900);
    advance(400);
    EXPECT_DOUBLE_EQ(scroll.info()->y, scroll.barLength()) << "the end of the two actions";
    // State 0 has no rows, so the content loses 240 when it is read again. Opening the payment
    // choice and closing it unpaid is what makes the page read its order here.
    http->on(api::orderform_findById).json(order("0"));
    tapOn(button(1));
    tapOn("PayWayView.myPage.sheetMc.canBtn");
    settle();
    advance(400);
    EXPECT_NEAR(contentHeight(), 1225, 1e-6);
    // The shorter content rests with its lower edge on the window's: y plus 1225 equals maskTop
    // plus maskHeight.
    EXPECT_NEAR(scroll.info()->y, scroll.maskTop() + scroll.maskHeight() - 1225, 1e-6);

    // On a tall screen the plain order fits and stays at the top.
    leave();
    // The app is rebuilt for the new size. The reference scroll belongs to a page that is gone by
    // now, so page() is asked afresh from here on.
    useStage(1080, 2400);
    open(1, order("0"), true);
    http->release(api::orderform_findById);
    settle();
    advance(400);
    EXPECT_TRUE(page()->scroll().fits());
    EXPECT_DOUBLE_EQ(page()->scroll().info()->y, page()->scroll().maskTop());
}

// The calendar goes with -1 and 0, the move with -1 only and the receipt with the finished 1. An
// empty technicians list takes calendar and move away even from -1.
TEST_F(OrderDetail, ToolsFollowTheOrder) {
    struct Case {
        const char* state;
        Json changes;
        bool calendar, move, receipt;
    } cases[] = {
        {"-3", Json::object(), false, false, false},
        {"-1", Json::object(), true, true, false},
        {"0", Json::object(), true, false, false},
        {"2", Json::object(), false, false, false},
        {"1", Json::object(), false, false, true},
        {"-2", Json::object(), false, false, false},
        // On call, not yet assigned: no start to put anywhere.
        {"-1", {{"technicians", Json::array()}}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("state ") + c.state);
        open(2, order(c.state, c.changes));
        EXPECT_EQ(h().find(at("info.calBtn")).visible, c.calendar);
        EXPECT_EQ(h().find(at("info.moveBtn")).visible, c.move);
        EXPECT_EQ(h().find(at("info.receiptBtn")).visible, c.receipt);
        // The time keeps clear of the pill.
        const auto& date = field("dateTxt");
        if (c.calendar) { EXPECT_LE(date.x + date.boxWidth(), h().find(at("info.calBtn")).x); }
        leave();
    }
}

// The end is the start plus the project's 60 minutes, 22:30 to 23:30, in Shanghai time. The file
// is named by the order's id, 9, while the UID takes orderNum.
TEST_F(OrderDetail, TheCalendarFileIsWrittenToTheStorageFolderAndOpened) {
    open(2, order("-1", {{"orderNum", "20260308000009"}}));
    tapOn(at("info.calBtn"));
    settle();
    ASSERT_EQ(links.openedFiles.size(), 1u);
    EXPECT_EQ(links.openedFiles[0], *storage->resolve("calendar/order-9.ics"));
    auto bytes = storage->readFile("calendar/order-9.ics");
    ASSERT_TRUE(bytes);
    const std::string text(bytes->begin(), bytes->end());
    // Each line is looked for together with its CRLF, the line end of iCalendar, so a value with
    // anything after it would not match.
    for (const char* line : {"UID:order-20260308000009@orvessa\r\n", "DTSTART;TZID=Asia/Shanghai:20260309T223000\r\n",
                             "DTEND;TZID=Asia/Shanghai:20260309T233000\r\n", "SUMMARY:中式推拿（美疗师李静）\r\n",
                             "LOCATION:上海市 浦东区 世纪大道1号\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    // A server id that is not a number never names a path.
    EXPECT_EQ(OrderTools::calendarFile(rec::Order::parse({{"id", "../../x"}})), "calendar/order-0.ics");
}

// The tap shows only that the file is written and opened; the wording is checked on
// OrderTools::receipt() itself, without a page. The total is mony plus addMoney, 198 + 50.5 =
// 248.5: price and coupon are listed but not counted again.
TEST_F(OrderDetail, AFinishedOrdersReceiptNamesWhatWasServedAndPaid) {
    // From 23:30 the 60 minutes pass midnight, so the end is written with its own date, 2026-03-10
    // 00:30.
    const Json changes = {{"orderNum", "20260308000009"}, {"payWay", "balance"}, {"time", "2026-03-09T23:30:00"}};
    open(4, order("1", changes));
    tapOn(at("info.receiptBtn"));
    settle();
    ASSERT_EQ(links.openedFiles.size(), 1u);
    EXPECT_EQ(links.openedFiles[0], *storage->resolve("receipts/order-9.pdf"));
    EXPECT_TRUE(std::filesystem::is_regular_file(links.openedFiles[0]));

    struct Case {
        const char* what;
        Json changes;
        std::vector<std::pair<std::string, std::string>> rows;
        const char* total;
    } cases[] = {
        {"paid from the balance with a coupon and an additional amount",
         changes,
         {{"服务项目", "中式推拿/60min"},
          {"美疗师", "李静"},
          {"服务时间", "2026-03-09 23:30 - 2026-03-10 00:30"},
          {"服务地址", "上海市 浦东区 世纪大道1号"},
          {"项目价格", "￥ 218"},
          {"优惠券", "20元优惠券"},
          {"订单金额", "￥ 198"},
          {"追加金额", "￥ 50.5"},
          {"支付方式", "余额支付"}},
         "￥ 248.5"},
        {"paid online, no coupon, nothing added",
         {{"payWay", "online"}, {"coupons", nullptr}, {"addMoney", nullptr}, {"time", "2026-03-09T10:00:00"}},
         {{"服务项目", "中式推拿/60min"},
          {"美疗师", "李静"},
          {"服务时间", "2026-03-09 10:00 - 2026-03-09 11:00"},
          {"服务地址", "上海市 浦东区 世纪大道1号"},
          {"项目价格", "￥ 218"},
          {"优惠券", "未使用"},
          {"订单金额", "￥ 198"},
          {"追加金额", "￥ 0"},
          {"支付方式", "在线支付"}},
         "￥ 198"},
    };
    for (const auto& c : cases) {
        auto o = rec::Order::parse(order("1", c.changes)["orderform"]);
        // The time of issue is handed in, so the footer does not hang on the clock; 9 and 5 come
        // out as 09:05.
        auto r = OrderTools::receipt(o, {{2026, 3, 10}, 9, 5});
        EXPECT_EQ(r.rows, c.rows) << c.what;
        EXPECT_EQ(r.totalValue, c.total) << c.what;
        EXPECT_EQ(r.footer, "Orvessa 上门服务 · 开具于 2026-03-10 09:05") << c.what;
    }
}

// Goes through a whole move: nothing chosen, a taken cell, a refusal and at last a time the server
// accepts. Only that acceptance sends the texts and closes the page.
TEST_F(OrderDetail, AMoveIsCheckedByTheServerToldToEveryoneAndShownInTheDetail) {
    open(2, order("-1", {{"time", "2026-03-08T14:00:00"}}));
    Json dates = Json::array({"2026-03-08", "2026-03-09", "2026-03-10", "2026-03-11"});
    http->on(api::technician_testNextFourDay).json({{"message", "1"}, {"dates", dates}});
    http->on(api::technician_queryPlanByDate).json({{"message", "1"}, {"planTimes", Json::array()}});
    http->on(api::technician_queryPlanByDate, [](const auto& r) { return r.var("date") == "2026-03-09"; })
        .json({{"message", "1"}, {"planTimes", Json::array({"2026-03-09T16:00:00"})}});
    tapOn(at("info.moveBtn"));
    passTransition();
    settle();
    const std::string view = "RescheduleView.myPage.";
    ASSERT_TRUE(shows(view + "okBtn"));
    EXPECT_FALSE(page()->visible) << "the detail waits beneath";
    EXPECT_EQ(h().text(view + "titleBar.titleTxt"), RescheduleView::TITLE);
    EXPECT_EQ(h().text(view + "info.curTxt"), "2026-03-08 14:00");
    EXPECT_EQ(*http->last(api::technician_testNextFourDay)->var("id"), "t1");
    EXPECT_EQ(*http->last(api::technician_queryPlanByDate)->var("projectTime"), "60");
    EXPECT_EQ(http->requestsFor(api::technician_queryPlanByDate).size(), 4u);

    // Nothing chosen yet.
    tapOn(view + "okBtn");
    settle();
    EXPECT_EQ(toast(), RescheduleView::CHOOSE_TEXT);
    EXPECT_TRUE(http->requestsFor(api::orderform_reschedule).empty());
    advance(5000);

    auto reschedule = std::dynamic_pointer_cast<RescheduleView>(tab()->getChildByName("RescheduleView"));
    ASSERT_TRUE(reschedule);
    // The second day: its 16:00 is taken, 18:00 is free.
    tapOn(view + "info.timeMc.dayMc2");
    EXPECT_EQ(reschedule->slots().currentDay(), 2);
    // Rows count half hours from 10:00: 16:00 is six hours on, so row 12, and 18:00 eight hours
    // on, so row 16.
    const int taken = 12, free = 16; // rows of 16:00 and 18:00
    tap(*reschedule->slots().cell(2, taken));
    EXPECT_EQ(reschedule->slots().chosen(), "");
    tap(*reschedule->slots().cell(2, free));
    EXPECT_EQ(reschedule->slots().chosen(), "2026-03-09 18:00");

    // A refusal is told and leaves the page for another choice.
    http->on(api::orderform_reschedule).json({{"message", "0"}, {"cause", "该美疗师此时段不可预约，请重新选择"}});
    tapOn(view + "okBtn");
    settle();
    EXPECT_EQ(toast(), "\r该美疗师此时段不可预约，请重新选择");
    EXPECT_TRUE(shows(view + "okBtn"));
    EXPECT_TRUE(texts().empty());
    advance(5000);

    // Two answers are needed: the first accepts the move, the second is for the detail, which
    // reads its order again on the return. With the old one left in place dateTxt would still show
    // 14:00.
    http->on(api::orderform_reschedule).json(order("-1", {{"time", "2026-03-09T18:00:00"}}));
    http->on(api::orderform_findById).json(order("-1", {{"time", "2026-03-09T18:00:00"}}));
    tapOn(view + "okBtn");
    settle();
    passTransition();
    settle();
    auto sent = http->last(api::orderform_reschedule);
    EXPECT_EQ(*sent->var("id"), "9");
    // oldTime is the start the page showed, sent along with the new one. Both carry a space where
    // the server's own times have a T.
    EXPECT_EQ(*sent->var("oldTime"), "2026-03-08 14:00:00");
    EXPECT_EQ(*sent->var("time"), "2026-03-09 18:00:00");
    EXPECT_EQ(toast(), RescheduleView::MOVED_TEXT);
    // The technician and the operator get one text built from both the old and the new time; the
    // customer's is built from the new one alone.
    const std::string peer = wire::sms::rescheduledPeer("王芳", "13700002222", "2026-03-08T14:00:00",
                                                        "2026-03-09T18:00:00", "上海市 浦东区 世纪大道1号");
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           std::string(CUSTOMER_PHONE) + " " +
                               wire::sms::rescheduled("2026-03-09T18:00:00", "李静", TECHNICIAN_PHONE, Globe::HOTLINE),
                           std::string(TECHNICIAN_PHONE) + " " + peer, Globe::OPERATOR_MOBILE + " " + peer}));
    // Back on the detail, which read the order again.
    EXPECT_FALSE(tab()->getChildByName("RescheduleView"));
    ASSERT_TRUE(page());
    EXPECT_TRUE(page()->visible);
    EXPECT_EQ(field("dateTxt").text(), "2026-03-09 18:00");
}

// The plans are asked for with this order's id, so its own hour does not come back as taken. Its
// present start is closed all the same, although the plan does not list 14:00.
TEST_F(OrderDetail, AMoveMayGoIntoTheOrdersOwnTimeButNotToItsOwnStart) {
    // 60 minutes at 14:00 on the second day; his next order holds 15:30, so the server's plan
    // without this order takes 15:00 (into it) and 15:30, and leaves the order's own time free.
    open(2, order("-1", {{"time", "2026-03-09T14:00:00"}}));
    Json dates = Json::array({"2026-03-08", "2026-03-09", "2026-03-10", "2026-03-11"});
    http->on(api::technician_testNextFourDay).json({{"message", "1"}, {"dates", dates}});
    http->on(api::technician_queryPlanByDate).json({{"message", "1"}, {"planTimes", Json::array()}});
    http->on(api::technician_queryPlanByDate, [](const auto& r) { return r.var("date") == "2026-03-09"; })
        .json({{"message", "1"}, {"planTimes", Json::array({"2026-03-09T15:00:00", "2026-03-09T15:30:00"})}});
    tapOn(at("info.moveBtn"));
    passTransition();
    settle();
    auto reschedule = std::dynamic_pointer_cast<RescheduleView>(tab()->getChildByName("RescheduleView"));
    ASSERT_TRUE(reschedule);
    // Every day's plan is asked for without this order.
    const auto plans = http->requestsFor(api::technician_queryPlanByDate);
    ASSERT_EQ(plans.size(), 4u);
    for (const auto& r : plans) EXPECT_EQ(r.var("orderId"), std::optional<std::string>("9")) << *r.var("date");

    tapOn("RescheduleView.myPage.info.timeMc.dayMc2");
    struct Case {
        const char* start;
        // The service lasts 60 minutes. From 14:30 it ends at 15:30, just as the next order
        // begins, and may be chosen; from 15:00 it would last until 16:00 and run into that order.
        int row;
        bool choosable;
    } cases[] = {
        {"13:00", 6, true},   // ends as the order begins
        {"13:30", 7, true},   // into the order's time from before
        {"14:00", 8, false},  // its own start: no move
        {"14:30", 9, true},   // half an hour later, inside its own time
        {"15:00", 10, false}, // into the next order
        {"15:30", 11, false}, // the next order's start
    };
    for (const auto& c : cases) {
        auto& slots = reschedule->slots();
        EXPECT_EQ(SlotTable::cellState(*slots.cell(2, c.row)), c.choosable ? 1 : 4) << c.start;
        // An earlier choice stays when a closed cell is tapped: after 14:00 it is still 13:30. So
        // the check below compares with this row's start and not with an empty choice.
        tap(*slots.cell(2, c.row));
        // A tap chooses a free cell and leaves an unavailable one unchosen.
        EXPECT_EQ(slots.chosen() == std::string("2026-03-09 ") + c.start, c.choosable) << c.start;
    }

    // Half an hour later is sent as a move from the start the page showed.
    tap(*reschedule->slots().cell(2, 9));
    http->on(api::orderform_reschedule).json(order("-1", {{"time", "2026-03-09T14:30:00"}}));
    http->on(api::orderform_findById).json(order("-1", {{"time", "2026-03-09T14:30:00"}}));
    tapOn("RescheduleView.myPage.okBtn");
    settle();
    auto sent = http->last(api::orderform_reschedule);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent->var("oldTime"), "2026-03-09 14:00:00");
    EXPECT_EQ(*sent->var("time"), "2026-03-09 14:30:00");
}

TEST_F(OrderDetail, TheBackKeyLeavesTheMoveForTheDetail) {
    open(2, order("-1"));
    // No days are offered, so there is nothing to choose; the page opens all the same, and back
    // leaves it without a move being sent.
    http->on(api::technician_testNextFourDay).json({{"message", "1"}, {"dates", Json::array()}});
    tapOn(at("info.moveBtn"));
    passTransition();
    settle();
    ASSERT_TRUE(tab()->getChildByName("RescheduleView"));
    back();
    passTransition();
    EXPECT_FALSE(tab()->getChildByName("RescheduleView"));
    ASSERT_TRUE(page());
    EXPECT_TRUE(page()->visible);
    EXPECT_TRUE(http->requestsFor(api::orderform_reschedule).empty());
}

} // namespace
