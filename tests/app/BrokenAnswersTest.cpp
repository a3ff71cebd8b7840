// Every operation a screen sends, answered in every broken form a server or a network can
// produce. Whatever arrives, the app must not crash or hang, the loading cover must go, and the
// page must stay usable: back leaves it (or, on the shell, the booking entry still opens).
//
// A screen joins by adding rows to `rows()`: the operation, a good answer (the broken forms
// are derived from it, field by field), how to reach the screen, and what must hold after.
//
// Each row is one test, which runs its forms in turn, each on an app of its own (a fresh page
// and fresh statics), so a form sees nothing a previous one left. The forms are built only when
// their row runs: a process that runs one row never builds the large answers of the others.
// A failure names its case ("customer_login: message 0") in its trace and in the row's summary.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LayoutCheck.h"
#include "ScreenTour.h"
#include "app/AllPages.h"
#include "app/AttView.h"
#include "app/OpeningView.h"
#include "app/client/ClientAccount.h"
#include "app/client/ClientMain.h"
#include "app/client/ClientOrder.h"
#include "app/client/main/AppointmentAnytimeView.h"
#include "app/data/Base64.h"
#include "app/manager/UrlManager.h"
#include "app/orvessa.h"

namespace {

using namespace app;
using Json = nlohmann::json;
using support::ScriptedHttp;

// Declared ahead because `Row` holds functions that take the fixture by reference, while the
// fixture in turn looks its row up in the table.
class BrokenAnswers;

// One operation as one screen sends it. An operation that several screens send has a row for each
// way to reach it, as the login sent from the login page and the one sent after a registration.
struct Row {
    const char* operation;
    /// Which requests of the operation the row answers (the banner and the opening screen share
    /// one operation); empty: all.
    const char* type;
    // Has to be an object with a top-level `message`: the broken forms erase or replace that key
    // and walk the other fields. It also serves as the ordinary answer while other rows are under
    // test.
    Json good;
    /// From a fresh fixture to the request having gone out.
    std::function<void(BrokenAnswers&)> reach;
    /// The pages the request may leave on view, top first, separated by spaces ("" for the
    /// shell itself), and what shows once back left them (alternatives separated by "|": a
    /// login that failed shows the customer shell again, one that worked the workspace).
    const char* pages;
    // Read only when `pages` is not empty; the shell is checked by opening its booking entry
    // instead.
    const char* beneath;
    /// What the user is told when the request fails, where the screen tells anything.
    std::function<void(BrokenAnswers&)> toldOfFailure = {};
};

// One way to answer badly. It works on a script and not on an operation, so the same form fits
// whichever requests the row's script matches.
struct Form {
    std::string name;
    std::function<void(ScriptedHttp::Script&)> answer;
    // The request gets no answer, so the test itself has to move the clock past the time limit
    // before it looks at the page.
    bool timeout = false;
    /// The request fails as a whole (no record reaches the page).
    bool fails = false;
};

// Needed before the fixture, whose methods read the table; the table's functions need the complete
// fixture, so it is defined after it.
const std::vector<Row>& rows();

/// One case: a fresh app, whose operation under test answers in one broken form.
class BrokenAnswers : public apptest::ScreenTour {
public:
    BrokenAnswers(const Row& row, const Form& form) : row_(row), form_(form) {}
    /// Reaches the screen with the broken answer and checks what must hold after.
    void check();
    /// Reaches the screen with every answer good; the layout faults of the page it leaves on top.
    std::vector<std::string> layoutFaultsOnTop();
    // A case is run by its row's test, not registered with the framework itself.
    void TestBody() override {}

    void scriptGood() {
        answerKinds(2);
        answerProjects();
        answerProject();
        for (const auto& r : rows()) script(r).json(r.good);
        for (const char* pic : {"b1.jpg", "g1.jpg", "t1.jpg"}) http->on(pic).body(jpegOf(64, 64));
    }
    ScriptedHttp::Script& script(const Row& r) {
        if (!*r.type) return http->on(r.operation);
        return http->on(r.operation, [type = std::string(r.type)](const auto& q) { return q.var("type") == type; });
    }
    /// Scripts an answer a way to a screen needs, unless it is the operation under test.
    void given(std::string_view operation, const Json& answer) override {
        if (row_.operation != operation) http->on(std::string(operation)).json(answer);
    }

private:
    const Row& row_;
    const Form& form_;
};

// Shared by both technician lists and the detail, so the same fields are broken on each of these
// screens. The photo is one of the pictures that `scriptGood()` supplies.
Json technicianRecord() {
    return {{"id", "t1"},       {"name", "李静"},  {"photo", "images/t1.jpg"}, {"starLevel", 5},
            {"orderCount", 10}, {"distance", 800}, {"introduce", "十年经验"}};
}

Json addressRecord() {
    return {{"id", "a1"}, {"name", "王芳"}, {"phoneNum", "13700002222"}, {"addr", "上海市 浦东区 世纪大道1号"}};
}

/// A coupon list: an amount coupon with a copy of its own end, a rate without a least amount.
Json couponList(const char* end) {
    return {{"message", "1"},
            {"pagination",
             {{"rows", Json::array({{{"type", "0"},
                                     {"value", 20},
                                     {"lmt", 100},
                                     {"endTime", end},
                                     {"customerCouponses", Json::array({{{"id", "cc1"}, {"endTime", end}}})}},
                                    {{"type", "1"},
                                     {"value", 0.85},
                                     {"lmt", nullptr},
                                     {"endTime", end},
                                     {"customerCouponses", Json::array({{{"id", "cc2"}}})}}})}}}};
}

/// An order with the fields the detail reads in more than one way: amounts, coupon, lists.
Json orderDetailRecord(const char* state) {
    // `state` is "-1" for a paid order that has not started and "1" for a finished one. Amounts
    // appear as text ("198") and as a number (0.85), and since the broken forms depend on the
    // type, both kinds of wrong value are tried.
    return {{"message", "1"},
            {"orderform",
             {{"id", "9"},
              {"state", state},
              {"time", "2026-03-09T22:30:00"},
              {"mony", "198"},
              {"coupons", {{"type", "1"}, {"value", 0.85}}},
              {"projects", Json::array({{{"name", "中式推拿"}, {"price", "218"}}})},
              {"technicians", Json::array({{{"id", "t1"}, {"phoneNum", "13900001111"}}})}}}};
}

/// A write that failed gives its control back: a tap sends it again, and that failure shows the
/// network notice as the first one did.
std::function<void(BrokenAnswers&)> toldAndTriesAgain(const char* operation,
                                                      std::function<void(BrokenAnswers&)> sendAgain) {
    return [operation, sendAgain](BrokenAnswers& f) {
        const auto sent = f.http->requestsFor(operation).size();
        EXPECT_EQ(f.toast(), "") << "the first notice stays";
        sendAgain(f);
        f.settle();
        EXPECT_EQ(f.http->requestsFor(operation).size(), sent + 1) << "the control does not send the write again";
        // A silent server tells only at the time limit.
        if (f.toast().empty()) {
            f.advance(UrlManager::TIME_LIMIT_MS + 100);
            f.settle();
        }
        EXPECT_EQ(f.toast(), MySprite::NET_FAIL_TEXT);
    };
}

std::function<void(BrokenAnswers&)> toldAndTriesAgain(const char* operation, std::string control) {
    return toldAndTriesAgain(operation, [control](BrokenAnswers& f) { f.tapOn(control); });
}

/// The cancel of a paid order, answered yes when it asks.
void cancelPaidOrder(BrokenAnswers& f) {
    f.tapOn("ClientOrderDetView.myPage.info.btn2");
    f.h().tap("myTwoBtnAtt.myPage.comBtn");
}

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {api::picture_findByType,
         "0",
         {{"message", "1"}, {"pictures", Json::array({{{"url", "images/g1.jpg"}, {"isStatic", 1}, {"id", "1"}}})}},
         [](BrokenAnswers& f) {
             OpeningView::install();
             f.start();
         },
         "",
         ""},
        {api::city_findAll,
         "",
         {{"message", "1"}, {"cityList", Json::array({{{"id", "sh"}, {"name", "上海"}}})}},
         [](BrokenAnswers& f) { f.start(); },
         "",
         "",
         // The home page says the server is unreachable in place of a city.
         [](BrokenAnswers& f) { EXPECT_EQ(f.h().text("cityTxt"), Cmain::NO_CITY_TEXT); }},
        {api::picture_findByType,
         "1",
         {{"message", "1"}, {"pictures", Json::array({{{"url", "images/b1.jpg"}, {"picurl", "http://ads.test/1"}}})}},
         [](BrokenAnswers& f) { f.start(); },
         "",
         ""},
        {api::customer_login,
         "",
         {{"message", "1"},
          {"type", "customer"},
          {"customer", {{"id", 7}, {"phoneNum", "13800138000"}, {"name", "王女士"}}}},
         [](BrokenAnswers& f) { f.openLogin(); },
         "LoginView",
         "btn1"},
        {api::customer_login,
         "",
         {{"message", "1"},
          {"type", "technician"},
          {"technician", {{"id", 3}, {"phoneNum", "13900000001"}, {"name", "李静"}}}},
         [](BrokenAnswers& f) { f.openLogin(); },
         "LoginView",
         "btn1|ServiceMainView.myPage.moneyBtn"},
        {"geoconv",
         "",
         {{"status", 0}, {"message", base64Encode(R"([{"error":0,"x":121.52634,"y":31.30498}])")}},
         [](BrokenAnswers& f) { f.start(); },
         "",
         ""},
        {"geocoder",
         "",
         {{"status", 0},
          {"result",
           {{"formatted_address", "上海市杨浦区"},
            {"addressComponent", {{"city", "上海市"}}},
            {"location", {{"lat", 31.30498}, {"lng", 121.52634}}}}}},
         [](BrokenAnswers& f) { f.start(); },
         "",
         ""},
        // The technician's workspace: the position report and the busy check on the home (the
        // home never leaves: another page is opened over it and left), and each page's reads
        // and writes.
        {api::technician_update,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) { f.openWorkspace({"ServiceMainView.myPage.incomeBtn"}); },
         "ServiceIncomeView",
         "ServiceMainView.myPage.moneyBtn"},
        {api::orderform_findCurrentOrderform,
         "",
         {{"message", "1"}, {"orderform", apptest::ScreenTour::workspaceOrder("0")}},
         [](BrokenAnswers& f) { f.openWorkspace({"ServiceMainView.myPage.moneyBtn"}); },
         "ServiceCurrentOrderView",
         "ServiceMainView.myPage.moneyBtn"},
        {api::orderform_underWay,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.given(api::orderform_findCurrentOrderform,
                     {{"message", "1"}, {"orderform", apptest::ScreenTour::workspaceOrder("-1")}});
             f.openWorkspace({"ServiceMainView.myPage.moneyBtn"});
             f.tapCurrentOrderButton("btn1");
         },
         "ServiceCurrentOrderView",
         "ServiceMainView.myPage.moneyBtn"},
        {api::orderform_finishOrderform,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openWorkspace({"ServiceMainView.myPage.moneyBtn"});
             f.h().type("ServiceCurrentOrderView.myPage.info.money2Txt", "30");
             f.tapCurrentOrderButton("btn2");
         },
         "ServiceCurrentOrderView",
         "ServiceMainView.myPage.moneyBtn"},
        {api::orderform_pageQueryByTechnicianAndState,
         "",
         {{"message", "1"}, {"pagination", {{"rows", Json::array({apptest::ScreenTour::workspaceOrder("0")})}}}},
         [](BrokenAnswers& f) { f.openWorkspace({"ServiceMainView.myPage.orderBtn", "ServiceOrderView.myPage.bar3"}); },
         "ServiceOrderDetView ServiceOrderView",
         "ServiceMainView.myPage.moneyBtn"},
        {api::orderform_findById,
         "",
         {{"message", "1"}, {"orderform", apptest::ScreenTour::workspaceOrder("1")}},
         [](BrokenAnswers& f) {
             f.given(api::orderform_pageQueryByTechnicianAndState,
                     {{"message", "1"}, {"pagination", {{"rows", Json::array({apptest::ScreenTour::workspaceOrder("-3")})}}}});
             f.openWorkspace({"ServiceMainView.myPage.orderBtn", "ServiceOrderView.myPage.info1.order0"});
         },
         "ServiceOrderDetView ServiceOrderView",
         "ServiceMainView.myPage.moneyBtn"},
        {api::technician_findIncomeAndRanking,
         "",
         {{"message", "1"},
          {"dayIncome", "198"},
          {"monthIncome", 1234.5},
          {"monthRanking", 3},
          {"lastMonthRanking", 12},
          {"totalRanking", 7}},
         [](BrokenAnswers& f) { f.openWorkspace({"ServiceMainView.myPage.incomeBtn"}); },
         "ServiceIncomeView",
         "ServiceMainView.myPage.moneyBtn"},
        {api::comment_findCommentByTechnicianId,
         "",
         {{"message", "1"},
          {"comments",
           Json::array({{{"comment", "手法专业，准时到达。"},
                         {"time", "2026-03-01T12:00:00"},
                         {"customer", {{"phoneNum", "138****5678"}, {"photo", "images/t1.jpg"}}}}})}},
         [](BrokenAnswers& f) {
             f.openWorkspace({"ServiceMainView.myPage.settingBtn", "ServiceSettingView.myPage.btn1"});
         },
         "ServiceScoreView ServiceSettingView",
         "ServiceMainView.myPage.moneyBtn"},
        {api::comment_queryAppraise,
         "",
         {{"message", "1"}, {"comment", {{"credit", 4.2}, {"major", 5}, {"timeKeeping", 3.6}}}},
         [](BrokenAnswers& f) {
             f.openWorkspace({"ServiceMainView.myPage.settingBtn", "ServiceSettingView.myPage.btn1"});
         },
         "ServiceScoreView ServiceSettingView",
         "ServiceMainView.myPage.moneyBtn"},
        {api::customer_findByTechnician,
         "",
         {{"message", "1"},
          {"pagination",
           {{"rows", Json::array({{{"name", "张三"},
                                   {"phoneNum", "13800000001"},
                                   {"times", 9},
                                   {"lastServeDate", "2026-03-01T10:00:00"}}})}}}},
         [](BrokenAnswers& f) {
             f.openWorkspace({"ServiceMainView.myPage.settingBtn", "ServiceSettingView.myPage.btn3"});
         },
         "ServiceClientView ServiceSettingView",
         "ServiceMainView.myPage.moneyBtn"},
        {api::projectkk_findProjectByTechnicianId,
         "",
         {{"message", "1"},
          {"pagination",
           {{"rows", Json::array({{{"id", "p1"}, {"name", "中式推拿"}, {"sequence", 1}, {"kind", {{"id", "k1"}, {"sequence", 2}}}}})}}}},
         [](BrokenAnswers& f) {
             f.openWorkspace({"ServiceMainView.myPage.settingBtn", "ServiceSettingView.myPage.btn2"});
         },
         "ServiceProjectView ServiceSettingView",
         "ServiceMainView.myPage.moneyBtn"},
        // Registration: the number check, the code, the registration and what follows it.
        {api::customer_testPhoneNumIsExist,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openCodePage("regBtn");
             f.enterNumber("1");
         },
         "RegView LoginView",
         "btn1"},
        {api::customer_sendMessage,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openCodePage("regBtn");
             f.enterNumber("1");
             f.askCode();
         },
         "RegView LoginView",
         "btn1"},
        {api::customer_regist,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) { f.registerCustomer(); },
         "RegView LoginView",
         "btn1"},
        {api::customer_login,
         "",
         {{"message", "1"},
          {"type", "customer"},
          {"customer", {{"id", 41}, {"phoneNum", "13800138000"}, {"name", "王女士"}}}},
         [](BrokenAnswers& f) { f.registerCustomer(); },
         "RegView LoginView",
         "btn1"},
        {api::customer_addCoupons,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) { f.registerCustomer(); },
         "RegView LoginView",
         "btn1"},
        // Password reset: the number check (registered), the code, the new password.
        {api::customer_testPhoneNumIsExist,
         "",
         {{"message", "0"}},
         [](BrokenAnswers& f) {
             f.openCodePage("forgetBtn");
             f.enterNumber("0");
         },
         "ForgetView LoginView",
         "btn1"},
        {api::customer_sendMessage,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openCodePage("forgetBtn");
             f.enterNumber("0");
             f.askCode();
         },
         "ForgetView LoginView",
         "btn1"},
        {api::customer_forgetPassword,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) { f.resetPassword(); },
         "ForgetView LoginView",
         "btn1"},
        {api::collection_isCollected,
         "",
         {{"message", "1"}, {"isCollected", "1"}},
         [](BrokenAnswers& f) {
             Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800138000"}};
             f.openProjectDetail();
         },
         "ClientProjectDetView",
         "project0"},
        {api::kind_pageQuery,
         "",
         {{"message", "1"},
          {"pagination",
           {{"rows", Json::array({{{"id", "k0"}, {"name", "种类0"}, {"picture", "images/kind0.jpg"}}})}}}},
         [](BrokenAnswers& f) {
             f.start();
             f.tapOn("btn1");
         },
         "OrderProjectFirstView",
         "btn1"},
        {api::projectkk_pageQueryByKindId,
         "",
         {{"message", "1"},
          {"pagination", {{"rows", Json::array({{{"id", "7"}, {"name", "中式推拿"}, {"weipic", "images/p7.jpg"}}})}}}},
         [](BrokenAnswers& f) {
             f.start();
             f.tapOn("btn1");
             f.passTransition();
             f.tapOn("kind0");
         },
         "OrderProjectSecondView",
         "kind0"},
        {api::projectkk_findById,
         "",
         {{"message", "1"},
          {"project",
           {{"name", "中式推拿"},
            {"descriptionText", "@text传统中式手法。##p7.jpg##@text第二段"},
            {"picture", "images/big7.jpg"},
            {"weipic", "images/p7.jpg"}}}},
         [](BrokenAnswers& f) { f.openProjectDetail(); },
         "ClientProjectDetView",
         "project0"},
        {api::project_pageQueryByPkId,
         "",
         {{"message", "1"}, {"pagination", {{"rows", Json::array({{{"id", "o0"}, {"time", "60"}, {"price", 198}}})}}}},
         [](BrokenAnswers& f) { f.openProjectDetail(); },
         "ClientProjectDetView",
         "project0"},
        {api::technician_findTechnicianByProjectkkAndDatetime,
         "",
         {{"message", "1"}, {"technicians", Json::array({technicianRecord()})}},
         [](BrokenAnswers& f) { f.openTechniciansFreeThen(); },
         "OrderServiceView",
         "timeShowMc"},
        {api::technician_findTechnicianByProjectkk,
         "",
         {{"message", "1"}, {"pagination", {{"rows", Json::array({technicianRecord()})}}}},
         [](BrokenAnswers& f) { f.openTechnicianList(); },
         "OrderServiceView",
         "btn1"},
        {api::technician_findById,
         "",
         {{"message", "1"}, {"technician", technicianRecord()}},
         [](BrokenAnswers& f) { f.openTechnicianDetail(); },
         "ClientServiceDetView",
         "service0"},
        {api::technician_testNextFourDay,
         "",
         {{"message", "1"}, {"dates", Json::array({"2026-03-08", "2026-03-09", "2026-03-10", "2026-03-11"})}},
         [](BrokenAnswers& f) { f.openTechnicianDetail(); },
         "ClientServiceDetView",
         "service0"},
        {api::technician_queryPlanByDate,
         "",
         {{"message", "1"}, {"planTimes", Json::array({"2026-03-08T12:30:00", "2026-03-08T13:00:00"})}},
         [](BrokenAnswers& f) { f.openTechnicianDetail(); },
         "ClientServiceDetView",
         "service0"},
        // The appointment: its price, the address it is sent to, the save, the coupons it may
        // use and the payment from the balance.
        {api::orderform_calculatePrice,
         "",
         {{"message", "1"}, {"money", "198.5"}},
         [](BrokenAnswers& f) { f.openAppointment(); },
         "AppointmentView",
         "btn1"},
        {api::address_showAddresses,
         "",
         {{"message", "1"}, {"pagination", {{"rows", Json::array({addressRecord()})}}}},
         [](BrokenAnswers& f) {
             f.openAppointment();
             f.tapOn("content.btn4");
         },
         "ClientAddressListView AppointmentView",
         "btn1"},
        {api::orderform_saveOrderform,
         "",
         {{"message", "1"}, {"orderform", {{"id", "9"}, {"orderNum", "N0009"}}}},
         [](BrokenAnswers& f) { f.saveAppointment(); },
         "PayWayView AppointmentView",
         "btn1",
         toldAndTriesAgain(api::orderform_saveOrderform, "content.btn5")},
        {api::coupons_showViableCouponses,
         "",
         {{"message", "1"},
          {"pagination",
           {{"rows", Json::array({{{"type", "0"},
                                   {"value", 20},
                                   {"lmt", 100},
                                   {"endTime", "2026-06-30T00:00:00"},
                                   {"customerCouponses", Json::array({{{"id", "cc1"}, {"endTime", nullptr}}})}}})}}},
          {"occupiedCount", 1}},
         [](BrokenAnswers& f) {
             f.openAppointment();
             f.tapOn("content.btn6");
         },
         "MainCouponView AppointmentView",
         "btn1"},
        {api::orderform_beforeStart,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) { f.payFromBalance(); },
         "PayWayView AppointmentView",
         "btn1",
         toldAndTriesAgain(api::orderform_beforeStart, "PayWayView.myPage.sheetMc.comBtn")},
        {api::orderform_findById,
         "",
         {{"message", "1"}, {"orderform", {{"id", "9"}, {"state", "-1"}}}},
         [](BrokenAnswers& f) { f.payFromBalance(); },
         "PayWayView AppointmentView",
         "btn1"},
        {api::customer_sendMessage,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) { f.payFromBalance(); },
         "PayWayView AppointmentView",
         "btn1"},
        {api::orderform_saveOnCallOrderform,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) { f.sendOnCall(); },
         "AppointmentAnytimeView",
         "btn1",
         toldAndTriesAgain(api::orderform_saveOnCallOrderform, "comBtn")},
        // The account's addresses: the list, a new one, a change and a deletion.
        {api::address_addAddress,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) { f.addAddress(); },
         "ClientNewAddressView ClientAddressListView",
         "myAccount",
         toldAndTriesAgain(api::address_addAddress, "ClientNewAddressView.myPage.btn1")},
        {api::address_updateAddress,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openAddressEdit();
             f.tapOn("ClientChangeAddressView.myPage.btn2");
         },
         "ClientChangeAddressView ClientAddressListView",
         "myAccount",
         toldAndTriesAgain(api::address_updateAddress, "ClientChangeAddressView.myPage.btn2")},
        {api::address_delete,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openAddressEdit();
             f.tapOn("ClientChangeAddressView.myPage.btn3");
         },
         "ClientChangeAddressView ClientAddressListView",
         "myAccount",
         toldAndTriesAgain(api::address_delete, "ClientChangeAddressView.myPage.btn3")},
        // The account tab: the coupon lists (a chain of three), a code added, the profile saved,
        // a head uploaded, a recharge asked for and the balance refreshed after it, the logout.
        {api::coupons_showUsedCouponses,
         "",
         couponList("2026-01-05T00:00:00"),
         [](BrokenAnswers& f) { f.openCoupons(); },
         "ClientCouponView",
         "ClientAccountView.myPage.btn4"},
        {api::coupons_showViableCouponses,
         "",
         couponList("2026-06-30T00:00:00"),
         [](BrokenAnswers& f) { f.openCoupons(); },
         "ClientCouponView",
         "ClientAccountView.myPage.btn4"},
        {api::coupons_showOutOfDateCouponses,
         "",
         couponList("2025-12-31T00:00:00"),
         [](BrokenAnswers& f) { f.openCoupons(); },
         "ClientCouponView",
         "ClientAccountView.myPage.btn4"},
        {api::customer_addCoupons,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openNewCoupon();
             f.h().type("ClientNewCouponView.myPage.codeTxt", "518518");
             f.tapOn("ClientNewCouponView.myPage.btn1");
         },
         "ClientNewCouponView ClientCouponView",
         "ClientAccountView.myPage.btn4",
         toldAndTriesAgain(api::customer_addCoupons, "ClientNewCouponView.myPage.btn1")},
        {api::customer_personalSetting,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openInfo();
             f.tapOn("ClientInfoView.myPage.btn4");
         },
         "ClientInfoView",
         "ClientAccountView.myPage.btn3",
         toldAndTriesAgain(api::customer_personalSetting, "ClientInfoView.myPage.btn4")},
        {"customer_uploadImg",
         "",
         {{"message", "1"}, {"photo", "images/head/c1.jpg"}},
         [](BrokenAnswers& f) { f.uploadHead(); },
         "PhotoHeadPic ClientInfoView",
         "ClientAccountView.myPage.btn3"},
        {api::orderform_alipayLink,
         "",
         {{"message", "1"}, {"url", "orderform_alipay?token=t1"}},
         [](BrokenAnswers& f) { f.startRecharge(); },
         "ClientRechargeView ClientBalanceView",
         "ClientAccountView.myPage.btn1",
         toldAndTriesAgain(api::orderform_alipayLink, "ClientRechargeView.myPage.btn1")},
        {api::customer_login,
         "",
         {{"message", "1"},
          {"type", "customer"},
          {"customer", {{"id", "c1"}, {"phoneNum", "13800001111"}, {"balance", 250.5}}}},
         [](BrokenAnswers& f) { f.returnFromPayment(); },
         "ClientRechargeView ClientBalanceView",
         "ClientAccountView.myPage.btn1"},
        {api::customer_logout,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openBalance();
             f.tapOn("ClientBalanceView.myPage.btn1");
         },
         "ClientBalanceView",
         "ClientAccountView.myPage.unlogMc"},
        // The order list: tab 3 asks for "0" and, after a good answer, for "2"; the list never
        // leaves, and its tabs stay on view.
        {api::orderform_pageQueryByCustomerAndState,
         "",
         {{"message", "1"},
          {"pagination",
           {{"rows", Json::array({{{"id", "9"},
                                   {"name", "王芳"},
                                   {"projects", Json::array({{{"name", "中式推拿"}}})},
                                   {"time", "2026-03-09T10:30:00"}}})}}}},
         [](BrokenAnswers& f) {
             f.openOrdersTab();
             f.tapOn("bar3");
         },
         "ClientOrderDetView",
         "ClientOrderView.myPage.bar3"},
        // The order detail: the order (paid, not started, as the appointment's rows need it
        // too), its cancellation and the review check of a finished order.
        {api::orderform_findById,
         "",
         orderDetailRecord("-1"),
         [](BrokenAnswers& f) { f.openOrderDetail(2); },
         "ClientOrderDetView",
         "banner2"},
        {api::orderform_cancel,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openOrderDetail(2);
             // The cancel control lies below the window of this screen.
             f.h().drag("ClientOrderDetView.myPage.info.nameTxt", 0, -600);
             f.runOut();
             cancelPaidOrder(f);
         },
         "ClientOrderDetView",
         "banner2",
         toldAndTriesAgain(api::orderform_cancel, cancelPaidOrder)},
        {api::comment_findCommentByOrderformId,
         "",
         {{"message", "1"}, {"comments", Json::array({{{"comment", "很好"}}})}},
         [](BrokenAnswers& f) {
             f.given(api::orderform_findById, orderDetailRecord("1"));
             f.openOrderDetail(4);
         },
         "ClientOrderDetView",
         "banner2"},
        // The move of a paid order: his days, the starts they hold, the move itself.
        {api::technician_testNextFourDay,
         "",
         {{"message", "1"}, {"dates", Json::array({"2026-03-08", "2026-03-09", "2026-03-10", "2026-03-11"})}},
         [](BrokenAnswers& f) { f.openReschedule(); },
         "RescheduleView",
         "ClientOrderDetView.myPage.titleBar.titleTxt"},
        {api::technician_queryPlanByDate,
         "",
         {{"message", "1"}, {"planTimes", Json::array({"2026-03-09T12:30:00", "2026-03-09T13:00:00"})}},
         [](BrokenAnswers& f) { f.openReschedule(); },
         "RescheduleView",
         "ClientOrderDetView.myPage.titleBar.titleTxt"},
        {api::orderform_reschedule,
         "",
         orderDetailRecord("-1"),
         [](BrokenAnswers& f) {
             f.openReschedule();
             f.runOut();
             f.chooseRescheduleStart();
             f.tapOn("RescheduleView.myPage.okBtn");
         },
         "RescheduleView ClientOrderDetView",
         "banner2",
         toldAndTriesAgain(api::orderform_reschedule, "RescheduleView.myPage.okBtn")},
        // The order review: the check for a review, and a review sent.
        {api::comment_findCommentByOrderformId,
         "",
         {{"message", "1"},
          {"comments", Json::array({{{"comment", "手法专业"}, {"credit", 5}, {"major", 1}, {"timeKeeping", 3}}})}},
         [](BrokenAnswers& f) {
             f.openOrderReview();
         },
         "ClientOrderRecordView",
         "banner2"},
        {api::comment_add,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.given(api::comment_findCommentByOrderformId, {{"message", "1"}, {"comments", ""}});
             f.openOrderReview();
             for (const char* mark : {"heart1.heart4", "heart2.heart3", "heart3.heart2"})
                 f.tapOn(std::string("ClientOrderRecordView.myPage.") + mark);
             f.h().type("ClientOrderRecordView.myPage.contentTxt", "手法专业");
             f.tapOn("ClientOrderRecordView.myPage.comBtn");
         },
         "ClientOrderRecordView",
         "banner2",
         toldAndTriesAgain(api::comment_add, "ClientOrderRecordView.myPage.comBtn")},
        // The favourites: both lists, a favourite technician's page and its mark, a favourite
        // project's page.
        {api::technician_showCollectedTechnicians,
         "",
         {{"message", "1"}, {"pagination", {{"rows", Json::array({technicianRecord()})}}}},
         [](BrokenAnswers& f) { f.openFavourites(); },
         "ClientCollectView",
         "myAccount"},
        {api::projectkk_findProjectByCollection,
         "",
         {{"message", "1"},
          {"pagination", {{"rows", Json::array({{{"id", "7"}, {"name", "中式推拿"}, {"weipic", "images/p7.jpg"}}})}}}},
         [](BrokenAnswers& f) { f.openFavourites(); },
         "ClientCollectView",
         "myAccount"},
        {api::technician_findById,
         "",
         {{"message", "1"}, {"technician", technicianRecord()}},
         [](BrokenAnswers& f) { f.openFavouriteTechnician(); },
         "ClientCollectSerView ClientCollectView",
         "myAccount"},
        {api::collection_cancelCollect,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) {
             f.openFavouriteTechnician();
             f.runOut();
             f.tapOn("ClientCollectSerView.myPage.info.favBtn");
         },
         "ClientCollectSerView ClientCollectView",
         "myAccount",
         toldAndTriesAgain(api::collection_cancelCollect, "ClientCollectSerView.myPage.info.favBtn")},
        {api::projectkk_findById,
         "",
         {{"message", "1"},
          {"project",
           {{"name", "中式推拿"},
            {"descriptionText", "@text传统中式手法。##p7.jpg##@text第二段"},
            {"picture", "images/big7.jpg"},
            {"weipic", "images/p7.jpg"}}}},
         [](BrokenAnswers& f) { f.openFavouriteProject(); },
         "ClientCollectProView ClientCollectView",
         "myAccount"},
        // The lessons, and feedback.
        {api::notice_findAll,
         "",
         {{"message", "1"},
          {"pagination",
           {{"rows", Json::array({{{"id", "1"},
                                   {"title", "秋季护肤"},
                                   {"descriptionText", "@text多喝水，少熬夜。##n1.jpg##@text其余"},
                                   {"picture", "images/b1.jpg"}}})}}}},
         [](BrokenAnswers& f) { f.openLessons(); },
         "LessonListView",
         "btn1"},
        {api::notice_findById,
         "",
         {{"message", "1"},
          {"notice", {{"title", "秋季护肤"}, {"descriptionText", "@text多喝水，少熬夜。##g1.jpg##@text其余"}}}},
         [](BrokenAnswers& f) { f.openLesson(); },
         "LessonDetView LessonListView",
         "btn1"},
        {api::feedbackInfo_add,
         "",
         {{"message", "1"}},
         [](BrokenAnswers& f) { f.writeFeedback(); },
         "FeedBackView",
         "ClientSettingView",
         toldAndTriesAgain(api::feedbackInfo_add, "FeedBackView.myPage.comBtn")},
    };
    return table;
}

// ---- the broken forms ----

constexpr int HUGE_ROWS = 1000;
// Deep enough that code using one stack frame per level would run out of stack.
constexpr int DEEP = 100000;

/// Every string in `j` with bytes that are not UTF-8.
Json markStrings(Json j) {
    // Changes values but not keys, so the page still finds its fields. Numbers, booleans and nulls
    // come back as they are.
    if (j.is_string()) return j.get<std::string>() + "@BAD@";
    if (j.is_object() || j.is_array())
        for (auto& v : j) v = markStrings(v);
    return j;
}
// The bad bytes cannot be put into the `Json` itself, because `dump()` throws on strings that are
// not UTF-8. An ASCII mark is written first and swapped in the finished text: "1" becomes "1@BAD@"
// and then "1" followed by the four bad bytes.
std::string withInvalidUtf8(const Json& good) {
    auto text = markStrings(good).dump();
    // 0xFF and 0xFE occur nowhere in UTF-8, and 0xC3 announces a second byte that 0x28, an opening
    // bracket, cannot be.
    const std::string mark = "@BAD@", bad = "\xff\xfe\xc3\x28";
    // The search goes on from the place just replaced; as the bad bytes do not contain the mark,
    // the loop ends.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), bad);
    return text;
}

/// Replacements for one field of the good answer, by what the field holds.
std::vector<std::pair<std::string, Json>> wrongValues(const Json& v) {
    // A string gets 5 replacements, a number 6, an array 7 and an object 4. A field that is null
    // in the good answer also gets the "null" form, which then equals the good answer.
    std::vector<std::pair<std::string, Json>> out = {{"null", nullptr}};
    // The element that the huge list repeats: the array's own first one, so that the rows look
    // genuine and the page really builds them. The 1 is a fallback for values where there is none.
    const auto first = v.is_array() && !v.empty() ? v.front() : Json(1);
    if (!v.is_string()) out.push_back({"a string", "x"});
    if (!v.is_number()) out.push_back({"a number", 12345});
    if (v.is_number()) {
        // A valid double, but far outside the range of any integer type a page might convert it
        // to.
        out.push_back({"a huge number", 1e308});
        out.push_back({"a negative number", -1});
    }
    if (!v.is_object()) out.push_back({"an object", Json::object({{"x", 1}})});
    if (!v.is_array()) out.push_back({"an array", Json::array({1, 2})});
    if (v.is_array()) {
        out.push_back({"empty", Json::array()});
        out.push_back({"huge", Json(std::vector<Json>(HUGE_ROWS, first))});
        // A list of the right kind whose elements are not the records the page expects, to catch
        // code that checks the list but not what is in it.
        out.push_back({"of odd elements", Json::array({nullptr, 7, "x", Json::array()})});
    }
    if (v.is_string()) out.push_back({"a long string", std::string(20000, 'a')});
    return out;
}

// Walks the good answer from the top and adds forms that each break one place and leave the rest
// good. For `pictures` with one record of `url`, `isStatic` and `id`, that is 7 forms for the
// list, 4 for the record, and 5, 6 and 5 for its fields: 27 in all. The top itself is skipped, as
// `formsFor()` replaces the whole answer in its own ways.
void addFieldForms(const Json& good, const Json::json_pointer& at, std::vector<Form>& forms) {
    const Json& v = good.at(at);
    if (!at.empty()) {
        for (auto& [what, replacement] : wrongValues(v)) {
            Json broken = good;
            broken[at] = replacement;
            // The name starts with the JSON pointer, as in "/pictures/0/url null". `fails` stays
            // false, because the request succeeds and a record does reach the page. The altered
            // answer is copied into the function, which runs long after this loop has ended.
            forms.push_back({at.to_string() + " " + what, [broken](auto& s) { s.json(broken); }});
        }
    }
    if (v.is_object()) {
        // The top-level `message` has its own forms in `formsFor()`; a key of that name further
        // down would be broken like any other field.
        for (auto it = v.begin(); it != v.end(); ++it)
            if (!(at.empty() && it.key() == "message")) addFieldForms(good, at / it.key(), forms);
    } else if (v.is_array() && !v.empty()) {
        // One element is enough, since the rows of a list share their shape; going through more
        // would only multiply the tests.
        addFieldForms(good, at / 0, forms);
    }
}

// Gives 22 fixed forms and then those for the single fields. An answer that holds nothing but
// `message` gets just the 22; the opening screen's picture answer gets 22 + 27 = 49.
std::vector<Form> formsFor(const Json& good) {
    const std::string text = good.dump();
    // Half of an object lacks its closing brace, so it cannot parse. It is used twice: as a
    // complete response with a truncated body, and as a transfer that breaks off.
    const std::string half = text.substr(0, text.size() / 2);
    // Refers to `good` by reference, which is fine because it is called only while the list is
    // being built. The functions stored in the forms outlive this call and therefore hold copies.
    auto without = [&](const char* key) {
        Json j = good;
        j.erase(key);
        return j;
    };
    auto withMessage = [&](Json m) {
        Json j = good;
        j["message"] = std::move(m);
        return j;
    };
    Json deepField = good;
    deepField["deep"] = nullptr;
    std::string deepInside = deepField.dump();
    // The nesting is spliced into the text, because building and dumping such a value would itself
    // recurse through every level. The first "null" in the text must be that of `deep`: keys are
    // written in sorted order, so the null `endTime` in the coupon answer, under `pagination`,
    // comes after it. A good answer with a null under a key that sorts before `deep` would break
    // this.
    deepInside.replace(deepInside.find("null"), 4, std::string(DEEP, '[') + std::string(DEEP, ']'));

    // The two trailing flags are `timeout` and `fails`. Forms about `message` leave `fails` unset,
    // because a well-formed record still arrives and the page has to judge it.
    std::vector<Form> forms = {
        {"not JSON", [](auto& s) { s.body("<html><body>502 Bad Gateway</body></html>"); }, false, true},
        {"truncated JSON", [half](auto& s) { s.body(half); }, false, true},
        {"an empty body", [](auto& s) { s.body(""); }, false, true},
        {"null", [](auto& s) { s.body("null"); }, false, true},
        {"a top-level array", [good](auto& s) { s.body(Json::array({good}).dump()); }, false, true},
        {"a top-level string", [](auto& s) { s.body("\"1\""); }, false, true},
        {"deep nesting", [](auto& s) { s.body(std::string(DEEP, '[') + std::string(DEEP, ']')); }, false, true},
        {"deep nesting inside the answer", [deepInside](auto& s) { s.body(deepInside); }, false, true},
        {"invalid UTF-8", [bad = withInvalidUtf8(good)](auto& s) { s.body(bad); }, false, true},
        {"message missing", [j = without("message")](auto& s) { s.json(j); }},
        {"message 0", [j = withMessage("0")](auto& s) { s.json(j); }},
        {"message a number", [j = withMessage(1)](auto& s) { s.json(j); }},
        {"message null", [j = withMessage(nullptr)](auto& s) { s.json(j); }},
        {"message an object", [j = withMessage(Json::object({{"1", 1}}))](auto& s) { s.json(j); }},
        {"message 0 with an odd cause",
         [j = withMessage("0")](auto& s) mutable {
             // Written into the function's own copy, hence `mutable`; running it again gives the
             // same answer.
             j["cause"] = Json::array({1});
             s.json(j);
         }},
        {"only the message",
         [](auto& s) {
             // Reports success while the data that should come with it is absent.
             s.json({{"message", "1"}});
         }},
        {"HTTP 500", [](auto& s) { s.status(500, "<html>Internal Server Error</html>"); }, false, true},
        {"HTTP 500 with the good body", [text](auto& s) { s.status(500, text); }, false, true},
        {"a connection cut mid-answer", [half](auto& s) { s.cut(half); }, false, true},
        {"a refused connection", [](auto& s) { s.fail(); }, false, true},
        {"an answer over the cap", [](auto& s) { s.tooLarge(); }, false, true},
        {"no answer until the time-out", [](auto& s) { s.silence(); }, true, true},
    };
    addFieldForms(good, Json::json_pointer(), forms);
    return forms;
}

std::string caseName(const Row& row, const Form& form) { return std::string(row.operation) + ": " + form.name; }

void BrokenAnswers::check() {
    const Row& row = row_;
    const Form& form = form_;
    // A broken answer may name pictures nobody scripted; those fail as a network would.
    http->failUnscripted = false;
    scriptGood();
    form.answer(script(row));

    row.reach(*this);
    runOut();
    ASSERT_FALSE(http->requestsFor(row.operation).empty()) << "the screen never asked";
    if (form.timeout) {
        advance(UrlManager::TIME_LIMIT_MS + 100);
        runOut();
    }
    EXPECT_EQ(AllPages::loadingCount(), 0);
    ASSERT_TRUE(orvessa::myLoading);
    EXPECT_FALSE(orvessa::myLoading->visible) << "the loading cover stays";
    if (form.fails && row.toldOfFailure) row.toldOfFailure(*this);
    advance(AttView::HIDE_MS + 100);

    if (*row.pages) {
        std::vector<std::string> pages;
        std::istringstream words(row.pages);
        for (std::string w; words >> w;) pages.push_back(w);
        auto onTop = [&]() -> std::string {
            for (auto& p : pages)
                if (h().exists(p)) return p;
            return "";
        };
        for (size_t i = 0; i < pages.size() && !onTop().empty(); ++i) {
            back();
            passTransition();
        }
        EXPECT_EQ(onTop(), "") << "back did not leave the page";
        bool beneathShows = false;
        std::istringstream alternatives(row.beneath);
        for (std::string path; std::getline(alternatives, path, '|');) beneathShows = beneathShows || shows(path);
        EXPECT_TRUE(beneathShows) << row.beneath << " is not on view";
    } else {
        // The shell: once the server answers properly again its booking entry opens. A tap
        // while the cities were unreachable first asks for them again, as the shell does.
        script(row).json(row.good);
        for (int tries = 0; tries < 3 && !shows("kind0"); ++tries) {
            ASSERT_TRUE(shows("btn1"));
            tapOn("btn1");
            passTransition();
            advance(AttView::HIDE_MS + 100);
        }
        EXPECT_TRUE(shows("kind0"));
    }
    EXPECT_EQ(AllPages::loadingCount(), 0);
    runOut();
}

std::vector<std::string> BrokenAnswers::layoutFaultsOnTop() {
    http->failUnscripted = false;
    scriptGood();
    row_.reach(*this);
    runOut();
    advance(AttView::HIDE_MS + 100);
    std::string top = "ClientMainView";
    std::istringstream words(row_.pages);
    for (std::string w; words >> w;)
        if (h().exists(w)) {
            top = w;
            break;
        }
    // ORVESSA_LAYOUT_SHOTS=DIR keeps a picture of each screen checked, to look at.
    static int shot = 0;
    if (const char* dir = std::getenv("ORVESSA_LAYOUT_SHOTS"))
        h().screenshot(std::string(dir) + "/" + std::to_string(++shot) + "-" + top + "-" +
                       std::to_string(stage->stageWidth()) + "x" + std::to_string(stage->stageHeight()) + ".png");
    std::vector<std::string> faults;
    for (auto& f : apptest::layoutFaults(h(), h().find(top))) faults.push_back(top + ": " + f);
    return faults;
}

/// Runs every form of `row`, each on an app of its own, and goes on past failing ones. Returns
/// the names of the cases that failed.
std::vector<std::string> checkEveryForm(const Row& row) {
    std::vector<std::string> failed;
    const auto forms = formsFor(row.good);
    for (const Form& form : forms) {
        const std::string name = caseName(row, form);
        // The case's failures are caught to learn which cases failed, then reported as they came,
        // each with the case's name in its trace.
        ::testing::TestPartResultArray parts;
        {
            ::testing::ScopedFakeTestPartResultReporter catcher(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &parts);
            SCOPED_TRACE(name);
            BrokenAnswers app(row, form);
            app.check();
        }
        bool caseFailed = false;
        for (int i = 0; i < parts.size(); ++i) {
            const auto& part = parts.GetTestPartResult(i);
            if (!part.failed()) continue;
            caseFailed = true;
            ADD_FAILURE_AT(part.file_name() ? part.file_name() : __FILE__, part.line_number()) << part.message();
        }
        if (caseFailed) failed.push_back(name);
    }
    std::cout << "[ forms    ] " << row.operation << ": " << forms.size() << " forms, " << failed.size() << " failed\n";
    return failed;
}

class BrokenAnswersOf : public ::testing::TestWithParam<size_t> {};

TEST_P(BrokenAnswersOf, LeaveThePageUsable) {
    const auto failed = checkEveryForm(rows()[GetParam()]);
    if (!failed.empty()) {
        std::ostringstream list;
        for (auto& name : failed) list << "\n  " << name;
        ADD_FAILURE() << failed.size() << " cases failed:" << list.str();
    }
}

std::string rowName(const ::testing::TestParamInfo<size_t>& info) {
    const Row& row = rows()[info.param];
    std::string name = std::string(row.operation) + row.type + "_" + std::to_string(info.index);
    for (auto& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, BrokenAnswersOf, ::testing::Range<size_t>(0, rows().size()), rowName);

// A screen that breaks must fail with the names of its cases, and a failing case must not keep
// the rest of its row from running.
TEST(BrokenAnswersReport, NamesEveryFailingCase) {
    // A page that never shows: every case fails at its last checks.
    const Row row = {api::city_findAll,      "",
                     {{"message", "1"}},     [](BrokenAnswers& f) { f.start(); },
                     "ClientHomeNoSuchPage", "noSuchControl"};
    ::testing::TestPartResultArray parts;
    std::vector<std::string> failed;
    {
        ::testing::ScopedFakeTestPartResultReporter fake(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &parts);
        failed = checkEveryForm(row);
    }
    const auto forms = formsFor(row.good);
    ASSERT_EQ(failed.size(), forms.size());
    for (size_t i = 0; i < forms.size(); ++i) EXPECT_EQ(failed[i], caseName(row, forms[i]));
    ASSERT_GT(parts.size(), 0);
    for (int i = 0; i < parts.size(); ++i)
        EXPECT_NE(std::string(parts.GetTestPartResult(i).message()).find("city_findAll: "), std::string::npos)
            << parts.GetTestPartResult(i).message();
}

// ---- every screen laid out to fit ----

struct ScreenSize {
    int width, height;
};

class ScreensFit : public ::testing::TestWithParam<ScreenSize> {};

// Every screen the table reaches, with good answers, and the states of a screen the table does
// not reach on its own: texts fit their boxes, and no control of the page on top lies under the
// shell's tab bar or title bars.
TEST_P(ScreensFit, TextsFitTheirBoxesAndNoControlLiesUnderTheShell) {
    const auto [w, hgt] = GetParam();
    std::vector<std::string> faults;
    auto run = [&, w = w, hgt = hgt](const Row& row) {
        const Form good{"good", [](auto&) {}};
        BrokenAnswers app(row, good);
        app.useStage(w, hgt);
        for (auto& f : app.layoutFaultsOnTop()) faults.push_back(f);
    };
    std::set<std::string> seen;
    for (const Row& row : rows())
        if (seen.insert(row.pages).second) run(row);
    // The shell, for notices over it.
    const Row shell{api::city_findAll, "", {{"message", "1"}}, [](BrokenAnswers& f) { f.start(); }, "", ""};
    // Screens a good answer leaves at once in the table, and a daytime appointment (no night note).
    auto at = [](const char* page, std::function<void(BrokenAnswers&)> reach) {
        return Row{api::city_findAll, "", {{"message", "1"}}, std::move(reach), page, ""};
    };
    const Row more[] = {
        at("LoginView", [](BrokenAnswers& f) { f.openLoginPage(); }),
        at("AppointmentAnytimeView", [](BrokenAnswers& f) { f.openOnCall(); }),
        at("ClientNewAddressView",
           [](BrokenAnswers& f) {
               f.openAddresses();
               f.h().tap("addBtn");
               f.passTransition();
           }),
        at("ClientChangeAddressView", [](BrokenAnswers& f) { f.openAddressEdit(); }),
        at("ClientOrderView", [](BrokenAnswers& f) { f.openOrdersTab(); }),
        at("ClientAccountView", [](BrokenAnswers& f) { f.openAccount(); }),
        at("ClientAccountView", [](BrokenAnswers& f) { f.openAccountLoggedOut(); }),
        at("PhotoHeadPic",
           [](BrokenAnswers& f) {
               f.openInfo();
               f.tapOn("ClientInfoView.myPage.btn1");
           }),
        at("ClientNewCouponView", [](BrokenAnswers& f) { f.openNewCoupon(); }),
        at("ClientRechargeView", [](BrokenAnswers& f) { f.openRecharge(); }),
        at("ClientBalanceView", [](BrokenAnswers& f) { f.openBalance(); }),
        at("ClientOrderDetView", [](BrokenAnswers& f) { f.openOrderDetail(2); }),
        at("AppointmentView", [](BrokenAnswers& f) { f.openAppointment("2026-03-09 10:30"); }),
        at("ServiceMainView", [](BrokenAnswers& f) { f.openWorkspace(); }),
        at("ServiceSettingView", [](BrokenAnswers& f) { f.openWorkspace({"ServiceMainView.myPage.settingBtn"}); }),
        at("ServiceOrderDetView",
           [](BrokenAnswers& f) {
               f.openWorkspace({"ServiceMainView.myPage.orderBtn", "ServiceOrderView.myPage.info1.order0"});
           }),
        at("ClientSettingView", [](BrokenAnswers& f) { f.openSettings(); }),
        at("FeedBackView", [](BrokenAnswers& f) { f.openFeedback(); }),
        at("ShareView", [](BrokenAnswers& f) { f.openShare(); }),
    };
    for (const auto& row : more) run(row);
    // The longest notices: both lines show whole.
    for (const char* text : {"\r余额不足，请重新选择支付方式！", "\r预约成功！请耐心等待美疗师与您联系！"}) {
        const Form good{"good", [](auto&) {}};
        BrokenAnswers app(shell, good);
        app.useStage(w, hgt);
        app.http->failUnscripted = false;
        app.scriptGood();
        app.start();
        app.advance(AttView::HIDE_MS + 100);
        MySprite::toast(text);
        if (const char* dir = std::getenv("ORVESSA_LAYOUT_SHOTS"))
            app.h().screenshot(std::string(dir) + "/toast-" + std::to_string(w) + "x" + std::to_string(hgt) + ".png");
        for (auto& f : apptest::layoutFaults(app.h(), app.h().find("ClientMainView"))) faults.push_back("toast: " + f);
    }
    std::ostringstream list;
    for (auto& f : faults) list << "\n  " << f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults at " << w << " x " << hgt << ":" << list.str();
}

std::string sizeName(const ::testing::TestParamInfo<ScreenSize>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensFit,
                         ::testing::Values(ScreenSize{640, 1136}, ScreenSize{1080, 1920}, ScreenSize{1080, 2400}),
                         sizeName);

} // namespace
