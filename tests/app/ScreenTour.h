#pragma once
// The ways to every screen of the app from a fresh fixture, as a person goes there: the
// tables that check every screen (broken answers, layouts) share them.

#include <regex>
#include <string>
#include <string_view>

#include "app/AttView.h"
#include "app/client/Cmain.h"
#include "app/client/account/ClientAddressListView.h"
#include "app/client/main/AppointmentAnytimeView.h"
#include "app/data/Base64.h"
#include "client/main/BookingFixture.h"

namespace apptest {

using app::AllPages;
using app::AppointmentAnytimeView;
using app::AttView;
using app::ClientMainView;
using app::Cmain;
using app::Globe;
namespace api = app::api;

class ScreenTour : public BookingFixture {
public:
    using AppFixture::advance;
    using AppFixture::h;
    using AppFixture::http;
    using AppFixture::settle;
    using AppFixture::toast;
    using BookingFixture::openProjectDetail;
    using BookingFixture::passTransition;
    using BookingFixture::start;
    using BookingFixture::tapOn;

    using BookingFixture::useStage;

    /// Scripts an answer a way to a screen needs (a table may keep its operation under test).
    virtual void given(std::string_view operation, const Json& answer) {
        http->on(std::string(operation)).json(answer);
    }

    void openLogin() {
        openLoginPage();
        h().type("nameTxt", "13800138000");
        h().type("codeTxt", "secret88");
        tapOn("loginBtn");
    }
    void openTechnicianList() {
        start();
        tapOn("btn2");
        passTransition();
    }
    void openTechnicianDetail() {
        openTechnicianList();
        tapOn("service0");
        passTransition();
    }
    void openTechniciansFreeThen() {
        openProjectDetail();
        pickTime(1, 0);
        tapOn("btn2");
        passTransition();
    }
    void openLoginPage() {
        start();
        AllPages::addLogin();
        passTransition();
    }
    void openCodePage(const char* control) {
        openLoginPage();
        h().tap(control);
        passTransition();
    }
    /// Types the number and leaves its field, which checks it; `known` is the check's answer.
    void enterNumber(const char* known) {
        given(api::customer_testPhoneNumIsExist, {{"message", known}});
        h().erase("nameTxt");
        h().type("nameTxt", "13800138000");
        stage->setFocus(nullptr);
        settle();
    }
    void askCode() {
        given(api::customer_sendMessage, {{"message", "1"}});
        h().tap("sendBtn");
        settle();
        advance(AttView::HIDE_MS + 100);
    }
    /// The four digits of the code texted last, or "" when none went out.
    std::string sentCode() const {
        auto sms = http->last(api::customer_sendMessage);
        const std::string text = sms && sms->var("msg") ? *sms->var("msg") : std::string();
        static const std::regex digits("[0-9]{4}");
        std::smatch m;
        return std::regex_search(text, m, digits) ? m.str() : std::string();
    }
    void typeCodeAndPasswords() {
        h().type("code1Txt", "abc123");
        h().type("code2Txt", "abc123");
        h().erase("valueTxt");
        h().type("valueTxt", sentCode());
        stage->setFocus(nullptr);
        settle();
    }
    void registerCustomer() {
        openCodePage("regBtn");
        enterNumber("1");
        askCode();
        h().tap("sex2Btn");
        typeCodeAndPasswords();
        given(api::customer_regist, {{"message", "1"}});
        given(api::customer_login,
              {{"message", "1"}, {"type", "customer"}, {"customer", {{"id", 41}, {"phoneNum", "13800138000"}}}});
        given(api::customer_addCoupons, {{"message", "1"}});
        h().tap("comBtn");
    }
    void resetPassword() {
        openCodePage("forgetBtn");
        enterNumber("0");
        askCode();
        typeCodeAndPasswords();
        given(api::customer_forgetPassword, {{"message", "1"}});
        h().tap("comBtn");
    }

    // The second booking pages: the appointment, its coupons and payment, on-call, addresses.
    void login() { Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800001111"}}; }
    void openAppointment(const char* startAt = "2026-03-09 22:30") {
        start();
        login();
        // Opened straight from the home page, which back then shows again.
        openAppointmentPage(startAt);
        passTransition();
    }
    void saveAppointment() {
        openAppointment();
        tapOn("content.btn4");
        passTransition();
        tapOn("address0");
        passTransition();
        tapOn("content.btn5");
    }
    void payFromBalance() {
        saveAppointment();
        runOut();
        tapOn("payWay2");
        tapOn("PayWayView.myPage.sheetMc.comBtn");
    }
    void openOnCall() {
        start();
        login();
        auto main = Cmain::myMain.lock();
        auto page = main->nav->push(
            std::make_shared<AppointmentAnytimeView>(main->startDraft(app::BookingDraft::Mode::onCall)));
        passTransition();
        page->showPro({{"name", "中式推拿"}}, "60", "198", "o0", "198");
        page->showAddress({{"id", "a1"}, {"name", "王芳"}, {"phoneNum", "13700002222"}, {"addr", "上海市  西湖路"}});
    }
    void sendOnCall() {
        openOnCall();
        tapOn("comBtn");
    }
    void openAddresses() {
        start();
        login();
        shell()->selectTab(3);
        passTransition();
        Cmain::myAccount.lock()->nav->push(std::make_shared<app::ClientAddressListView>(app::address::MANAGE));
        passTransition();
    }
    void addAddress() {
        openAddresses();
        h().tap("addBtn");
        passTransition();
        h().type("nameTxt", "王芳");
        h().erase("telTxt");
        h().type("telTxt", "13700002222");
        h().type("addressTxt", "西湖路 8 号");
        stage->setFocus(nullptr);
        tapOn("ClientNewAddressView.myPage.btn1");
    }
    void openAddressEdit() {
        openAddresses();
        tapOn("address0");
        passTransition();
    }

    // The account tab: its pages open from the account page's entries.
    void openAccount() {
        start();
        login();
        shell()->selectTab(3);
        passTransition();
    }
    void openAccountLoggedOut() {
        start();
        shell()->selectTab(3);
        passTransition();
    }
    void openAccountEntry(const std::string& btn) {
        openAccount();
        tapOn("ClientAccountView.myPage." + btn);
        passTransition();
    }
    void openBalance() { openAccountEntry("btn1"); }
    void openRecharge() {
        openBalance();
        tapOn("ClientBalanceView.myPage.btn2");
        passTransition();
    }
    void startRecharge() {
        given(api::orderform_alipayLink, {{"message", "1"}, {"url", "orderform_alipay?token=t1"}});
        openRecharge();
        h().type("ClientRechargeView.myPage.moneyTxt", "50");
        tapOn("ClientRechargeView.myPage.btn1");
    }
    /// Back from the payment page: the refresh login.
    void returnFromPayment() {
        Globe::CUR_ACCOUNT = "13800001111";
        Globe::CUR_PASSWORD = "secret88";
        startRecharge();
        runOut();
        back();
    }
    void openInfo() { openAccountEntry("btn3"); }
    void uploadHead() {
        openInfo();
        tapOn("ClientInfoView.myPage.btn1");
        tapOn("PhotoHeadPic.myPage.selMc.photoBtn");
    }
    void openCoupons() { openAccountEntry("btn4"); }
    void openNewCoupon() {
        openCoupons();
        tapOn("ClientCouponView.myPage.titleBar.addBtn");
        passTransition();
    }

    /// Lets every chained request, picture and transition finish.

    void runOut() {
        for (int i = 0; i < 5; ++i) {
            settle();
            advance(300);
        }
    }

    // The technician's workspace: logged in as the login leaves it, the position found, then
    // the pages reached by `taps` in turn.
    static Json workspaceOrder(const char* state) {
        return {{"id", "9"},
                {"state", state},
                {"name", "王芳"},
                {"time", "2026-03-09T10:30:00"},
                {"mony", 178},
                {"addr", "上海市 杨浦区 国定路 8 号"},
                {"projects", Json::array({{{"name", "中式推拿"}, {"time", "60"}, {"price", "198"}}})},
                {"technicians", Json::array({{{"id", "3"}, {"name", "李静"}}})},
                {"coupons", {{"type", "0"}, {"value", "20"}}}};
    }
    void openWorkspace(std::initializer_list<const char*> taps = {}) {
        start();
        given("geoconv",
              {{"status", 0}, {"message", app::base64Encode(R"([{"error":0,"x":121.52634,"y":31.30498}])")}});
        given("geocoder", {{"status", 0},
                           {"result",
                            {{"formatted_address", "上海市杨浦区"},
                             {"addressComponent", {{"city", "上海市"}}},
                             {"location", {{"lat", 31.30498}, {"lng", 121.52634}}}}}});
        Globe::USER_OBJ = {{"id", "3"},
                           {"name", "李静"},
                           {"phoneNum", "13900000001"},
                           {"photo", "images/t1.jpg"},
                           {"serverRange", "杨浦区"},
                           {"workTime", "10:00,10:30,21:30"}};
        AllPages::myCView.lock()->hidePage();
        AllPages::host()->addSView();
        runOut();
        advance(AttView::HIDE_MS + 100);
        for (const char* t : taps) {
            tapOn(t);
            runOut();
        }
    }
    /// The current order's buttons lie below its window.
    void tapCurrentOrderButton(const char* button) {
        h().drag("ServiceCurrentOrderView.myPage.info.backMc", 0, -500);
        runOut();
        tapOn(std::string("ServiceCurrentOrderView.myPage.info.") + button);
    }
    // The favourites from the account tab, and a favourite technician's and project's pages.
    void openFavourites();
    void openFavouriteTechnician();
    void openFavouriteProject();
    // The lessons from the home page, and the first lesson.
    void openLessons();
    void openLesson();
    // The settings tab, its feedback page with a text written, and the share sheet.
    void openSettings();
    void openFeedback();
    void writeFeedback();
    void openShare();

    // The orders tab, an order's detail from list tab `tab`, and the review of order 9.
    void openOrdersTab();
    void openOrderDetail(int tab);
    void openOrderReview();
    // The move of order 9 (paid, from list tab 2), and a free start of his second day chosen.
    void openReschedule();
    void chooseRescheduleStart();
};

} // namespace apptest
