// The appointment, the coupon choice, the payment sheet and the on-call page, driven as a
// customer would.
#include <gtest/gtest.h>

#include "BookingFixture.h"
#include "LayoutCheck.h"
#include "app/AllPages.h"
#include "app/AttView.h"
#include "app/client/PayWayView.h"
#include "app/client/main/AppointmentAnytimeView.h"
#include "app/client/main/AppointmentView.h"
#include "app/client/main/MainCouponView.h"
#include "app/client/main/project/OrderProjectFirstView.h"
#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/client/main/service/OrderServiceView.h"
#include "app/manager/BalanceEvent.h"
#include "display/Clip.h"

using namespace app;

namespace {

// Drives the booking pages as a customer would and checks the texts shown, the requests sent and
// the layout. The helpers script a server answer first and then tap, since a tap may send its
// request at once. The usual path is answerPrice, open, chooseAddress and save, after which the
// payment sheet lies over the page; closing the sheet makes the page read the order again, with
// the state given by answerState. That state decides between sending the text messages and
// offering payment again. The user object and the server address are globals, so tests that change
// them affect the whole app.
class Appointment : public apptest::BookingFixture {
protected:
    std::shared_ptr<ClientMain> main() { return Cmain::myMain.lock(); }
    // Null once the page has left the navigation, which is how the tests check that it was closed.
    std::shared_ptr<AppointmentView> page() { return main()->nav->find<AppointmentView>(); }
    // Looks at the last child of the top layer alone. With another kind of child above the sheet
    // the cast gives null, the same answer as for no sheet.
    std::shared_ptr<PayWayView> sheet() {
        if (!orvessa::myTop || orvessa::myTop->numChildren() == 0) return nullptr;
        return std::dynamic_pointer_cast<PayWayView>(orvessa::myTop->children().back());
    }

    // Puts the user in place directly, with no login request. The id comes back as cId in the
    // requests and the phone number as the receiver of the customer's text.
    void login() { Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800001111"}}; }
    struct Size {
        int w, h;
    };
    static constexpr Size TALL_SIZES[] = {{1080, 1920}, {1080, 2400}};
    /// A fresh app on a stage of `size`, the one before it gone.
    void restartAt(Size size) {
        // On the first call there may be no app yet, and the teardown is skipped. Otherwise the
        // old tree leaves the stage and is released before the globals are reset, and the new
        // stage size comes last.
        if (root) {
            stage->removeChildren();
            root.reset();
            orvessa::resetAll();
        }
        useStage(size.w, size.h);
    }
    void answerPrice(const char* money) {
        http->on(api::orderform_calculatePrice).json({{"message", "1"}, {"money", money}});
    }
    // One address row. Its id a1 is what a save must send as addressId, and its name and number
    // are joined by a space in the address row of the page.
    void answerAddresses() {
        http->on(api::address_showAddresses)
            .json({{"message", "1"},
                   {"pagination",
                    {{"rows", Json::array({{{"id", "a1"},
                                            {"name", "王芳"},
                                            {"phoneNum", "13700002222"},
                                            {"addr", "上海市 浦东区 世纪大道1号"}}})}}}});
    }
    /// The appointment opened straight from a chosen project and technician.
    void open(const std::string& startAt = "2026-03-09 10:30") {
        start();
        login();
        // The user is set before the page opens, because the price request the page sends carries
        // the customer's id.
        openAppointmentPage(startAt);
        passTransition();
    }
    void chooseAddress() {
        answerAddresses();
        tapOn("content.btn4");
        passTransition();
        tapOn("address0");
        passTransition();
    }
    // Needs a chosen address and a price already shown; without them the tap sends no save. A
    // caller that wants another outcome scripts its own answer and taps btn5 itself.
    void save(const char* orderId = "9") {
        http->on(api::orderform_saveOrderform)
            .json({{"message", "1"}, {"orderform", {{"id", orderId}, {"orderNum", "N0009"}}}});
        tapOn("content.btn5");
        settle();
        passTransition();
    }
    // The order id matches the default of save, so the answer belongs to the order just booked.
    // With state -1 the page sends the texts and hides btn8; with -3 or 2 btn8 is shown for
    // another payment.
    void answerState(const char* state) {
        http->on(api::orderform_findById).json({{"message", "1"}, {"orderform", {{"id", "9"}, {"state", state}}}});
    }
    // Gives one line per message request, the receiver's number, a space and the text, so a test
    // can compare receivers, wording and order in one go. Both variables must be present, as they
    // are read without a check.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& r : http->requestsFor(api::customer_sendMessage))
            out.push_back(*r.var("phoneNum") + " " + *r.var("msg"));
        return out;
    }
};

TEST_F(Appointment, OpensWithTheChoiceAndTheNightNote) {
    struct Case {
        const char* start;
        bool night;
    };
    // The night runs across midnight: 22:00 and 00:30 belong to it and 21:30 does not. At the
    // other end 04:45 still counts and 05:00 no longer does.
    for (auto c : {Case{"2026-03-09 22:00", true}, Case{"2026-03-10 00:30", true}, Case{"2026-03-09 21:30", false},
                   Case{"2026-03-09 04:45", true}, Case{"2026-03-09 05:00", false}})
        EXPECT_EQ(AppointmentView::nightStart(c.start), c.night) << c.start;

    answerPrice("247.5");
    open("2026-03-09 22:00");
    EXPECT_EQ(h().text("titleTxt"), "项目预约");
    EXPECT_EQ(h().text("proTxt"), "中式推拿 60min");
    EXPECT_EQ(h().text("proPriceTxt"), "￥198");
    EXPECT_EQ(h().text("serTxt"), "李静");
    EXPECT_EQ(h().text("attTxt"), AppointmentView::NIGHT_TEXT);
    EXPECT_EQ(h().text("youhuiTxt"), "未选择");
    EXPECT_FALSE(shows("content.btn8"));
    EXPECT_TRUE(shows("content.addressArrow")) << "the choices show they act";
    EXPECT_TRUE(shows("content.couponArrow"));
    const auto quote = http->last(api::orderform_calculatePrice);
    ASSERT_TRUE(quote);
    // The chosen start goes out with ":00" added for the seconds, and the project price without
    // its currency sign.
    EXPECT_EQ(*quote->var("time"), "2026-03-09 22:00:00");
    EXPECT_EQ(*quote->var("mony"), "198");
    EXPECT_EQ(*quote->var("cId"), "c1");
    // With no coupon chosen the variable is still sent, as an empty text.
    EXPECT_EQ(*quote->var("ccId"), "");
    EXPECT_EQ(h().text("priceTxt"), "￥247.5") << "the server's total, night surcharge included";
}

TEST_F(Appointment, TheStartShowsInTheOneFormAndGoesOutAsChosen) {
    answerPrice("198");
    // A start without leading zeros is used on purpose: the page pads it to 2027-01-02 09:05 for
    // display, while the request takes the text as chosen and just adds the seconds.
    open("2027-1-2 9:05");
    EXPECT_EQ(h().text("timeTxt"), "2027-01-02 09:05");
    EXPECT_EQ(*http->last(api::orderform_calculatePrice)->var("time"), "2027-1-2 9:05:00") << "the request stays";
}

// On the tall screens the page fits above the tab bar: a daytime start leaves no empty band
// where the night note would be, the save lies whole above the tab bar, and the address hint
// stands in the middle of its row.
TEST_F(Appointment, TheLayoutFitsTheTallScreens) {
    for (auto size : TALL_SIZES) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        for (bool night : {false, true}) {
            SCOPED_TRACE(night ? "night" : "day");
            // The start time is fixed when the page opens, so each mix of size and daytime gets a
            // fresh app, four in all.
            restartAt(size);
            answerPrice("198");
            open(night ? "2026-03-09 22:30" : "2026-03-09 10:30");
            auto area = [&](const char* path) { return *h().driver().visibleArea(h().find(path)); };
            const auto save = area("content.btn5");
            const auto tabBar = area("myBtns");
            const auto time = area("content.timeTxt");
            const auto address = area("content.btn4");
            // The note decides the place of the address row. By day the row starts where the time
            // text ends, within 2 units; at night it must lie more than 40 units lower, which
            // leaves room for the note.
            EXPECT_EQ(shows("content.attTxt"), night);
            if (!night) {
                EXPECT_LE(save.bottom(), tabBar.y) << "the save lies under the tab bar";
                EXPECT_NEAR(address.y, time.bottom(), 2) << "an empty band between the time and the address";
            } else {
                EXPECT_GT(address.y, time.bottom() + 40) << "the night note has its band";
            }
            const auto hint = area("content.addressNameTxt");
            EXPECT_EQ(h().text("content.addressNameTxt"), "请选择服务地址");
            // Compares the vertical middles of hint and row, so the check holds whatever the
            // height of the row.
            EXPECT_NEAR(hint.center().y, address.center().y, 2) << "the hint stands off its row's centre";
        }
    }
}

TEST_F(Appointment, TheProjectPictureStandsWholeInItsSquare) {
    for (auto size : TALL_SIZES) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        restartAt(size);
        answerPrice("198");
        // A header picture as the server draws them: wide, the project's name across its middle.
        http->on("big7.jpg").body(jpegOf(640, 360));
        start();
        login();
        openAppointmentPage("2026-03-09 10:30", "images/big7.jpg");
        passTransition();
        // The picture has to be fetched and decoded after the page is open, so the loads are
        // settled before the holder's children are counted.
        settle();
        auto& holder = h().get<display::Sprite>("content.headMc");
        ASSERT_EQ(holder.numChildren(), 1u);
        const auto picture = holder.childAt(0)->bounds();
        ASSERT_TRUE(picture);
        EXPECT_DOUBLE_EQ(picture->width, 140) << "the whole width, in the square's width";
        // The scale comes from the width: 640 shrinks to 140, so 360 becomes 78.75. Filling the
        // square by height instead would make the picture wider than 140 and cut its sides.
        EXPECT_DOUBLE_EQ(picture->height, 140.0 * 360 / 640) << "nothing of its height cut";
        EXPECT_GE(picture->y, 0);
        EXPECT_LE(picture->bottom(), 140) << "inside its square";
    }
}

TEST_F(Appointment, SavingNeedsAnAddressAndAPriceForTheChoiceShown) {
    // The price is refused from the start, so the page opens with an address and a price both
    // lacking. The first tap speaks of the address, which shows that it is checked before the
    // price.
    http->on(api::orderform_calculatePrice).json({{"message", "0"}});
    open();
    tapOn("content.btn5");
    EXPECT_EQ(toast(), "\r请选择地址！");
    chooseAddress();
    EXPECT_EQ(h().text("addressNameTxt"), "王芳 13700002222");
    EXPECT_EQ(h().text("content.addressTxt"), "上海市 浦东区 世纪大道1号");
    // No price yet: a save asks for it again instead of sending an empty amount.
    const auto quotes = http->requestsFor(api::orderform_calculatePrice).size();
    tapOn("content.btn5");
    settle();
    EXPECT_TRUE(http->requestsFor(api::orderform_saveOrderform).empty());
    EXPECT_EQ(http->requestsFor(api::orderform_calculatePrice).size(), quotes + 1);
    // Saving now takes two taps. The first finds no price and fetches 198; it must not save by
    // itself, since the customer has not yet seen that total. The next tap sends the order.
    answerPrice("198");
    tapOn("content.btn5");
    settle();
    ASSERT_EQ(http->requestsFor(api::orderform_saveOrderform).size(), 0u) << "that tap only priced it";
    EXPECT_EQ(h().text("priceTxt"), "￥198");
    // Holding the answer keeps the first save under way while the second tap lands. The answer is
    // a refusal, so the same request also shows that the page survives one.
    http->on(api::orderform_saveOrderform).json({{"message", "0"}}).hold();
    tapOn("content.btn5");
    tapOn("content.btn5");
    EXPECT_EQ(http->requestsFor(api::orderform_saveOrderform).size(), 1u) << "a second tap waits for the save";
    http->release(api::orderform_saveOrderform);
    settle();
    const auto sent = http->last(api::orderform_saveOrderform);
    ASSERT_TRUE(sent);
    // The save must carry what the page shows: the same start as the price request, the address
    // picked from the list, and 198 as the total without its sign. The unused coupon goes out
    // empty.
    const std::pair<const char*, const char*> vars[] = {{"time", "2026-03-09 10:30:00"},
                                                        {"tId", "t1"},
                                                        {"addressId", "a1"},
                                                        {"projectId", "o0"},
                                                        {"cId", "c1"},
                                                        {"ccId", ""},
                                                        {"mony", "198"},
                                                        {"isWeixin", "0"}};
    for (auto [k, v] : vars) EXPECT_EQ(*sent->var(k), v) << k;
    EXPECT_TRUE(shows("content.btn5")) << "a refused save leaves the page as it was";
    EXPECT_FALSE(sheet());
    // A "saved" answer that names no order cannot be paid: the page stays as it was too.
    http->on(api::orderform_saveOrderform).json({{"message", "1"}});
    tapOn("content.btn5");
    settle();
    // A second request proves that the refused save no longer blocks the button.
    EXPECT_EQ(http->requestsFor(api::orderform_saveOrderform).size(), 2u);
    EXPECT_TRUE(shows("content.btn5"));
    EXPECT_FALSE(sheet());
}

TEST_F(Appointment, ARefusedSaveSaysTheServersCauseAndAFailedOneTheNetworkNotice) {
    answerPrice("198");
    open();
    chooseAddress();
    // Lets earlier notices run out, so that the next toast read belongs to the tap that follows.
    // The same wait stands before each later try.
    advance(AttView::HIDE_MS + 100);
    // The server's own cause is shown as it came, behind a leading line break. A request that
    // fails on the way has no cause to show, so the general network text appears instead.
    http->on(api::orderform_saveOrderform).json({{"message", "0"}, {"cause", "该时段已被预约"}});
    tapOn("content.btn5");
    settle();
    EXPECT_EQ(toast(), "\r该时段已被预约");
    advance(AttView::HIDE_MS + 100);
    http->on(api::orderform_saveOrderform).fail();
    tapOn("content.btn5");
    settle();
    EXPECT_EQ(toast(), MySprite::NET_FAIL_TEXT);
    advance(AttView::HIDE_MS + 100);
    // The helper scripts a successful answer in place of the failure, which makes this the third
    // request.
    save();
    EXPECT_EQ(http->requestsFor(api::orderform_saveOrderform).size(), 3u) << "each tap after an outcome sends again";
    EXPECT_TRUE(sheet()) << "the third save went through";
}

TEST_F(Appointment, CouponChoiceAsksThePriceAgainAndARefusalPutsTheOldOneBack) {
    answerPrice("198");
    open();
    // The first coupon has two copies held by the customer and the second has one, so two entries
    // must unfold into three rows.
    http->on(api::coupons_showViableCouponses)
        .json({{"message", "1"},
               {"pagination",
                {{"rows", Json::array({{{"type", "0"},
                                        {"value", 20},
                                        {"lmt", 100},
                                        {"endTime", "2026-06-30T00:00:00"},
                                        {"customerCouponses",
                                         Json::array({{{"id", "cc1"}, {"endTime", nullptr}},
                                                      {{"id", "cc2"}, {"endTime", "2026-04-05T00:00:00"}}})}},
                                       {{"type", "1"},
                                        {"value", 0.85},
                                        {"lmt", nullptr},
                                        {"endTime", "2026-12-01T00:00:00"},
                                        {"customerCouponses", Json::array({{{"id", "cc3"}}})}}})}}}});
    tapOn("content.btn6");
    passTransition();
    ASSERT_TRUE(main()->nav->find<MainCouponView>());
    EXPECT_EQ(h().text("titleTxt"), "优惠券");
    EXPECT_EQ(*http->last(api::coupons_showViableCouponses)->var("cId"), "c1");
    EXPECT_EQ(h().get<display::Clip>("coupon0").currentState(), 2);
    struct Row {
        const char *money, *title, *des, *date;
    };
    // A copy's own end date goes before the coupon's: cc1 has null and takes 2026.6.30, while cc2
    // shows its own 2026.4.5, and cc3 without the field falls back to 2026.12.1. A value of 0.85
    // with type 1 reads as 8.5, and a null limit reads as usable on everything.
    const Row rows[] = {{"20", "元优惠券", "满100减20", "2026.6.30"},
                        {"20", "元优惠券", "满100减20", "2026.4.5"},
                        {"8.5", "折优惠券", "全场通用", "2026.12.1"}};
    for (int i = 0; i < 3; ++i) {
        const auto row = "coupon" + std::to_string(i);
        EXPECT_EQ(h().text(row + ".moneyTxt"), rows[i].money);
        EXPECT_EQ(h().text(row + ".titleTxt"), rows[i].title);
        EXPECT_EQ(h().text(row + ".desTxt"), rows[i].des);
        EXPECT_EQ(h().text(row + ".dateTxt"), rows[i].date);
    }

    // Scripted before the tap, because choosing a row closes the list and asks for the price
    // straight away.
    answerPrice("178");
    tapOn("coupon1");
    settle();
    passTransition();
    EXPECT_FALSE(main()->nav->find<MainCouponView>());
    EXPECT_EQ(h().text("youhuiTxt"), "20元优惠券");
    // Row 1 is the second copy of the first coupon, so the request must name cc2, the copy, and
    // not the coupon it came from.
    EXPECT_EQ(*http->last(api::orderform_calculatePrice)->var("ccId"), "cc2");
    EXPECT_EQ(h().text("priceTxt"), "￥178");

    // The server refuses the next coupon: the last priced one and its text come back.
    http->on(api::orderform_calculatePrice).json({{"message", "0"}});
    tapOn("content.btn6");
    passTransition();
    tapOn("coupon2");
    settle();
    passTransition();
    // The refused choice did go out as cc3. Only after the answer does the page return to cc2, so
    // its text, its coupon and the price of 178 again belong together, and a save would send a
    // matching set.
    EXPECT_EQ(*http->last(api::orderform_calculatePrice)->var("ccId"), "cc3");
    EXPECT_EQ(h().text("youhuiTxt"), "20元优惠券");
    EXPECT_EQ(page()->curCoupon(), "cc2");
    EXPECT_EQ(h().text("priceTxt"), "￥178");
}

// With no coupon to choose the list says so, and says why when an unpaid order holds a copy the
// customer has; with a coupon to choose it shows the rows and says nothing.
TEST_F(Appointment, CouponChoiceSaysWhyNoneIsUsable) {
    useStage(1080, 1920);
    answerPrice("198");
    open();
    const Json copy = {{"type", "0"},
                       {"value", 20},
                       {"lmt", nullptr},
                       {"endTime", "2026-06-30T00:00:00"},
                       {"customerCouponses", Json::array({{{"id", "cc1"}}})}};
    struct Case {
        const char* what;
        Json rows;
        Json occupied; // null: the field left out
        const char* said;
    };
    // The reason is given when the list is empty and the count is a number above zero. A missing
    // count, or the text "1" in place of a number, gives the plain empty line, and a usable coupon
    // keeps the line silent even with one held.
    const Case cases[] = {
        {"none", Json::array(), 0, MainCouponView::EMPTY_TEXT},
        {"none, one held", Json::array(), 1, "该优惠券已被未付款订单占用"},
        {"none, no count", Json::array(), nullptr, MainCouponView::EMPTY_TEXT},
        {"none, a count that is no number", Json::array(), "1", MainCouponView::EMPTY_TEXT},
        {"one usable, one held", Json::array({copy}), 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json answer = {{"message", "1"}, {"pagination", {{"rows", c.rows}}}};
        // A null leaves the field out of the answer altogether, so this case tests an absent field
        // and not one that holds null.
        if (!c.occupied.is_null()) answer["occupiedCount"] = c.occupied;
        http->on(api::coupons_showViableCouponses).json(answer);
        tapOn("content.btn6");
        passTransition();
        auto coupons = main()->nav->top<MainCouponView>();
        ASSERT_TRUE(coupons);
        const std::string line = "MainCouponView.myPage.emptyTxt";
        // A line that does not exist or is hidden counts as saying nothing, so the page is free to
        // do either.
        EXPECT_EQ(h().exists(line) && h().visible(line) ? h().text(line) : "", c.said);
        EXPECT_EQ(coupons->rows().size(), c.rows.size());
        EXPECT_EQ(apptest::layoutFaults(h(), *coupons), std::vector<std::string>());
        // Going back without a choice leaves the appointment as it was, ready for the next case.
        back();
        passTransition();
        EXPECT_FALSE(main()->nav->find<MainCouponView>());
    }
}

TEST_F(Appointment, SaveClosesTheFlowAndPayingFromTheBalanceSendsTheTextsOnce) {
    // A total with a half in it, so that a balance cut to whole numbers would show up below.
    answerPrice("198.5");
    open("2026-03-09 22:30");
    chooseAddress();
    int refreshes = 0;
    auto sub = orvessa::root()->listen(Globe::ORDER_REFRESH, [&](display::Event&) { ++refreshes; });
    // Collects every amount taken from the balance. A payment counted twice would leave two
    // entries and not just a wrong sum.
    std::vector<double> balance;
    auto sub2 = orvessa::root()->listen(
        BalanceEvent::MinBalance, [&](display::Event& e) { balance.push_back(static_cast<BalanceEvent&>(e).num); });
    save();
    EXPECT_EQ(page()->curOrderId(), "9");
    EXPECT_EQ(page()->curOrderNum(), "N0009");
    // Booking the order announces one refresh; the payment later adds the second.
    EXPECT_EQ(refreshes, 1);
    ASSERT_TRUE(sheet());
    // The save, address and coupon buttons are gone from the page and not just hidden, so the
    // booked order can no longer be changed or saved again.
    EXPECT_FALSE(h().exists("content.btn5"));
    EXPECT_FALSE(h().exists("content.btn4"));
    EXPECT_FALSE(h().exists("content.btn6"));
    EXPECT_FALSE(shows("content.addressArrow")) << "rows that no longer act lose their chevrons";
    EXPECT_FALSE(shows("content.couponArrow"));
    EXPECT_EQ(sheet()->curWay(), "1");

    // Cash is refused and the sheet stays.
    tapOn("payWay3");
    EXPECT_EQ(sheet()->curWay(), "3");
    // The mark stands level with the chosen way, which is how the customer sees the choice.
    EXPECT_EQ(h().find("signMc").y, h().find("payWay3").y);
    tapOn("PayWayView.myPage.sheetMc.comBtn");
    EXPECT_EQ(toast(), PayWayView::NO_CASH_TEXT);
    ASSERT_TRUE(sheet());

    // The balance: back is ignored while the payment is on its way, then the sheet closes once.
    tapOn("payWay2");
    // The payment answer is held, and the order state and the message answers are scripted before
    // it is released, because closing the sheet reads the order and then sends the texts at once.
    http->on(api::orderform_beforeStart).json({{"message", "1"}}).hold();
    answerState("-1");
    http->on(api::customer_sendMessage).json({{"message", "1"}});
    tapOn("PayWayView.myPage.sheetMc.comBtn");
    // While the payment is under way, a second confirm, two backs and a cancel must all be without
    // effect. Closing now would lose the outcome of a payment the server may already have made.
    tapOn("PayWayView.myPage.sheetMc.comBtn");
    back();
    back();
    tapOn("PayWayView.myPage.sheetMc.canBtn");
    ASSERT_TRUE(sheet());
    EXPECT_EQ(http->requestsFor(api::orderform_beforeStart).size(), 1u);
    EXPECT_EQ(*http->last(api::orderform_beforeStart)->var("id"), "9");
    http->release(api::orderform_beforeStart);
    settle();
    EXPECT_FALSE(sheet());
    // The vector must hold exactly one entry, so this checks the amount and that it was taken
    // once.
    EXPECT_EQ(balance, std::vector<double>{198.5}) << "the exact amount";
    EXPECT_EQ(toast(), PayWayView::PAID_TEXT);
    advance(AttView::HIDE_MS); // the notice goes by itself
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(http->requestsFor(api::orderform_findById).size(), 1u);
    EXPECT_FALSE(shows("content.btn8"));
    // The booking selection changes later; the texts keep what was saved.
    main()->draft()->technicianName = "别人";
    main()->draft()->start = "2026-03-11 09:00";
    settle();
    // The order is customer, technician, operator. The customer gets the technician's number, the
    // technician gets the customer's name, number and address, and the operator's text adds the
    // start time.
    const std::vector<std::string> expected = {
        "13800001111 "
        "【Sorvia】恭喜您预约成功，美疗师李静（电话号码13900001111）已接单。您可以通过APP内‘我的订单’查看订单详情。"
        "如需帮助，请致电Tibbun客服：" +
            Globe::HOTLINE + "。",
        "13900001111 【Sorvia】Tibbun客服提醒您有新订单。 顾客：王芳,13700002222，地址：上海市 浦东区 世纪大道1号，"
        "记得打电话去确认哦！",
        Globe::OPERATOR_MOBILE +
            " 【Sorvia】Tibbun客服提醒您有新订单。 顾客：王芳,13700002222，预约时间：2026-03-09 "
            "22:30，地址：上海市 浦东区 世纪大道1号，记得打电话去确认哦！"};
    EXPECT_EQ(texts(), expected);

    // Another sheet's close, for this or another order, sends nothing more.
    CheckStateEvent other("9");
    orvessa::pushEvent(other);
    settle();
    PayWayView::open("77", "1", "10");
    tapOn("PayWayView.myPage.sheetMc.canBtn");
    settle();
    EXPECT_EQ(texts().size(), 3u);
    EXPECT_EQ(http->requestsFor(api::orderform_findById).size(), 1u);

    // Back after saving goes home; none of the booking pages remain.
    back();
    passTransition();
    EXPECT_FALSE(page());
    EXPECT_TRUE(home()->visible);
}

TEST_F(Appointment, TextsStopAtTheFirstRefusal) {
    answerPrice("198");
    open();
    chooseAddress();
    save();
    tapOn("payWay2");
    http->on(api::orderform_beforeStart).json({{"message", "1"}});
    answerState("-1");
    http->on(api::customer_sendMessage).json({{"message", "1"}});
    // The general answer accepts messages, and this narrower one refuses those to the technician's
    // number. The test relies on the narrower one being used for that receiver.
    http->on(api::customer_sendMessage, [](const auto& r) { return r.var("phoneNum") == "13900001111"; })
        .json({{"message", "0"}});
    tapOn("PayWayView.myPage.sheetMc.comBtn");
    settle();
    // The refused text counts too, since the request was sent. Two entries therefore mean that the
    // chain stopped after the second of its three messages.
    ASSERT_EQ(texts().size(), 2u) << "customer, then the refused technician text; no operator text";
}

TEST_F(Appointment, PaymentSheetOnlineAndUnpaidOutcomes) {
    answerPrice("198");
    open();
    chooseAddress();
    save();
    ASSERT_TRUE(sheet());
    // The refused balance keeps the sheet open for another way.
    tapOn("payWay2");
    // A refused balance payment shows its notice and leaves the order open, so the customer can
    // turn to the online way on the same sheet.
    http->on(api::orderform_beforeStart).json({{"message", "0"}});
    tapOn("PayWayView.myPage.sheetMc.comBtn");
    settle();
    EXPECT_EQ(toast(), PayWayView::NO_BALANCE_TEXT);
    ASSERT_TRUE(sheet());
    advance(5000);

    // Online: the page of the server the order was booked on, over the frame's window.
    struct Restore {
        bool formal = Globe::formal_Bol;
        std::string website = Globe::WEBSITE;
        ~Restore() {
            Globe::formal_Bol = formal;
            Globe::WEBSITE = website;
        }
    } restore;
    Globe::formal_Bol = true;
    Globe::WEBSITE = "http://127.0.0.1:9/live/";
    // The browser has no session: the link is asked for under the app's first.
    http->on(api::orderform_alipayLink).json({{"message", "1"}, {"url", "orderform_alipay?token=t1"}});
    tapOn("payWay1");
    tapOn("PayWayView.myPage.sheetMc.comBtn");
    settle();
    auto asked = http->last(api::orderform_alipayLink);
    ASSERT_TRUE(asked.has_value());
    // The link is asked for by order id here, whereas the recharge asks with an amount.
    EXPECT_EQ(*asked->var("id"), "9");
    ASSERT_EQ(webView.opened.size(), 1u);
    EXPECT_EQ(webView.opened[0], "http://127.0.0.1:9/live/orderform_alipay?token=t1");
    const double s = Globe::SCALE_NUM;
    // The browser window starts below the title bar, so the back button stays within reach. Layout
    // units are scaled to pixels and cut to whole numbers: at a scale of 1.5 the 88 units of the
    // bar would put the window at 132.
    EXPECT_EQ(webView.area.y, static_cast<int>(88 * s));
    EXPECT_EQ(webView.area.height, static_cast<int>((Globe::SCREEN_HEIGHT - 88) * s));
    EXPECT_TRUE(shows("payFrame.titleBar.backBtn"));

    // Back from the payment page closes only the sheet; the order is read again.
    answerState("-3");
    back();
    settle();
    EXPECT_FALSE(sheet());
    EXPECT_EQ(webView.closes, 1);
    EXPECT_TRUE(page()->visible);
    EXPECT_TRUE(shows("content.btn8"));
    EXPECT_EQ(http->requestsFor(api::orderform_findById).size(), 1u);

    // Another try, cancelled: the server reports it unpaid.
    advance(5000);
    answerState("2");
    // The pay button opens a new sheet for the order already booked, so no second save is needed.
    tapOn("content.btn8");
    ASSERT_TRUE(sheet());
    tapOn("PayWayView.myPage.sheetMc.canBtn");
    settle();
    EXPECT_EQ(toast(), AppointmentView::NOT_PAID_TEXT);
    EXPECT_TRUE(shows("content.btn8"));
    // Neither the abandoned online payment nor the cancelled sheet may tell anyone that the
    // booking succeeded.
    EXPECT_TRUE(http->requestsFor(api::customer_sendMessage).empty());
}

TEST_F(Appointment, SheetForAnAdditionalAmountOrAnUnknownCaller) {
    start();
    login();
    // The second argument selects the balance request: "3" leads to orderform_obligationToFinish,
    // which also carries the technician's id, where the appointment's own sheet uses
    // orderform_beforeStart.
    auto extra = PayWayView::open("5", "3", "50.25", "t1");
    settle();
    tapOn("payWay2");
    http->on(api::orderform_obligationToFinish).json({{"message", "1"}});
    std::vector<double> balance;
    auto sub = orvessa::root()->listen(
        BalanceEvent::MinBalance, [&](display::Event& e) { balance.push_back(static_cast<BalanceEvent&>(e).num); });
    tapOn("PayWayView.myPage.sheetMc.comBtn");
    settle();
    EXPECT_EQ(*http->last(api::orderform_obligationToFinish)->var("tId"), "t1");
    // The amount was handed over as the text "50.25" and must arrive in the event as that number,
    // unrounded.
    EXPECT_EQ(balance, std::vector<double>{50.25});
    EXPECT_TRUE(extra->closed());

    // No balance request belongs to "7". Confirming must leave the sheet open and must not fall
    // back to the request for an ordinary order.
    auto odd = PayWayView::open("6", "7", "10");
    settle();
    tapOn("payWay2");
    tapOn("PayWayView.myPage.sheetMc.comBtn");
    settle();
    EXPECT_FALSE(odd->closed());
    EXPECT_EQ(http->requests().back().url.find("orderform_beforeStart"), std::string::npos);
    odd->close();
    // A second close on a sheet already closed must pass without effect.
    odd->close();
}

TEST_F(Appointment, ALogoutElsewhereOpensTheLogin) {
    answerPrice("198");
    open();
    chooseAddress();
    // The user is taken away after price and address are in place, so the lacking login is the one
    // thing that can stop this save. The tap must lead to the login page with nothing sent.
    Globe::USER_OBJ = nullptr;
    tapOn("content.btn5");
    passTransition();
    EXPECT_TRUE(AllPages::myLogin);
    EXPECT_TRUE(http->requestsFor(api::orderform_saveOrderform).empty());
}

TEST_F(Appointment, SaveClosesTheBookingPagesBehind) {
    answerProject();
    answerPrice("198");
    // The answers for the pages on the way are scripted before the walk begins. It reaches the
    // appointment through the real pages, unlike open, so that they lie behind it in the
    // navigation.
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    http->on(api::technician_findById)
        .json({{"message", "1"}, {"technician", {{"id", "t1"}, {"name", "李静"}, {"phoneNum", "13900001111"}}}});
    http->on(api::technician_testNextFourDay).json({{"message", "1"}, {"dates", Json::array()}});
    http->on(api::collection_isCollected).json({{"message", "1"}, {"isCollected", "0"}});
    http->on("big7.jpg").body(jpegOf(640, 360));
    openProjectDetail();
    login();
    pickTime(0, 0);
    tapOn("btn2");
    passTransition();
    tapOn("service0");
    passTransition();
    tapOn("ClientServiceDetView.myPage.btn2");
    passTransition();
    ASSERT_TRUE(page());
    // First shows that the five pages are really there. Without this, their absence after the save
    // would prove nothing.
    for (bool open : {bool(main()->nav->find<OrderProjectFirstView>()),
                      bool(main()->nav->find<OrderProjectSecondView>()), bool(main()->nav->find<OrderServiceView>()),
                      bool(main()->nav->find<ClientProjectDetView>()), bool(main()->nav->find<ClientServiceDetView>())})
        EXPECT_TRUE(open);
    chooseAddress();
    save();
    for (bool open : {bool(main()->nav->find<OrderProjectFirstView>()),
                      bool(main()->nav->find<OrderProjectSecondView>()), bool(main()->nav->find<OrderServiceView>()),
                      bool(main()->nav->find<ClientProjectDetView>()), bool(main()->nav->find<ClientServiceDetView>())})
        EXPECT_FALSE(open);
    // The sheet is cancelled on an unpaid order, so going home does not depend on a payment. One
    // back is enough, as no booking page is left in between.
    answerState("-3");
    tapOn("PayWayView.myPage.sheetMc.canBtn");
    settle();
    back();
    passTransition();
    EXPECT_TRUE(home()->visible);
    EXPECT_FALSE(page());
}

TEST_F(Appointment, OnCallChecksAndOutcomes) {
    start();
    login();
    // The on-call page gets a draft started in its own mode, with no technician or start time
    // chosen beforehand.
    main()->nav->push(std::make_shared<AppointmentAnytimeView>(main()->startDraft(BookingDraft::Mode::onCall)));
    passTransition();
    auto anytime = std::dynamic_pointer_cast<AppointmentAnytimeView>(main()->nav->find<AppointmentAnytimeView>());
    ASSERT_TRUE(anytime);
    EXPECT_EQ(h().text("titleTxt"), "随叫随到");
    EXPECT_FALSE(shows("AppointmentAnytimeView.myPage.titleBar.addBtn"));
    // The checks run in order: with project and address both lacking, the project is asked for
    // first, and the address once a project is there.
    tapOn("comBtn");
    EXPECT_EQ(toast(), AppointmentAnytimeView::NO_PROJECT_TEXT);
    // A second choice replaces the first entirely. The text and the request further down must show
    // o5 and 288, with nothing left of o0 and 198.
    anytime->showPro({{"name", "中式推拿"}}, "60", "198", "o0", "198");
    anytime->showPro({{"name", "精油SPA"}}, "90", "288", "o5", "288");
    EXPECT_EQ(h().text("projectTxt"), "精油SPA\r90min ￥288") << "the duration and price, as the project path shows";
    advance(5000);
    tapOn("comBtn");
    EXPECT_EQ(toast(), AppointmentAnytimeView::NO_ADDRESS_TEXT);
    anytime->showAddress({{"id", "a1"}, {"name", "王芳"}, {"phoneNum", "13700002222"}, {"addr", "上海市  西湖路"}});

    // A refusal must leave the page open with its choices, since the next try sends them again
    // without choosing anew.
    http->on(api::orderform_saveOnCallOrderform).json({{"message", "0"}});
    advance(5000);
    tapOn("comBtn");
    settle();
    EXPECT_EQ(toast(), AppointmentAnytimeView::REFUSED_TEXT);
    ASSERT_TRUE(main()->nav->find<AppointmentAnytimeView>());
    const auto sent = http->last(api::orderform_saveOnCallOrderform);
    EXPECT_EQ(*sent->var("projectId"), "o5");
    EXPECT_EQ(*sent->var("addressId"), "a1");
    EXPECT_EQ(*sent->var("cId"), "c1");
    EXPECT_EQ(*sent->var("mony"), "288");

    // The answer is held so that the second tap meets a save under way. The total of two requests
    // is the refused one plus this one.
    http->on(api::orderform_saveOnCallOrderform).json({{"message", "1"}}).hold();
    advance(5000);
    tapOn("comBtn");
    tapOn("comBtn");
    EXPECT_EQ(http->requestsFor(api::orderform_saveOnCallOrderform).size(), 2u) << "a second tap waits";
    http->release(api::orderform_saveOnCallOrderform);
    settle();
    // Success shows the notice and closes the page, so home is visible again. No payment sheet
    // takes part in this path.
    EXPECT_EQ(toast(), AppointmentAnytimeView::DONE_TEXT);
    passTransition();
    EXPECT_FALSE(main()->nav->find<AppointmentAnytimeView>());
    EXPECT_TRUE(home()->visible);
}

} // namespace
