// The address pages: the address text, the list in both modes, adding, editing and deleting.
#include <gtest/gtest.h>

#include "../main/BookingFixture.h"
#include "app/AllPages.h"
#include "app/client/account/AddressText.h"
#include "app/client/account/ClientAddressListView.h"
#include "app/client/account/ClientNewAddressView.h"
#include "app/client/main/AppointmentAnytimeView.h"
#include "app/kit/SelListView.h"
#include "display/Stage.h"
#include "display/TextField.h"

using namespace app;

namespace {

// Runs each address through compose and then parse. The text is split at its first two blanks, so
// these two functions must agree on where the blanks stand.
TEST(AddressText, ComposesAndReadsBack) {
    struct Case {
        const char *city, *district, *detail, *text;
        address::AddressParts back;
    };
    // Composing adds 市 and 区 unless they are already there, and parsing takes them off again. An
    // empty district still keeps its place, which leaves two blanks in a row: "上海市  1号" reads back
    // as 上海, no district and 1号. Blanks inside the city and district are dropped, the full-width
    // one included, while those inside the detail are kept.
    const Case cases[] = {
        {"上海", "浦东", "世纪大道1号", "上海市 浦东区 世纪大道1号", {"上海", "浦东", "世纪大道1号"}},
        {"上海市", "浦东区", "世纪大道1号", "上海市 浦东区 世纪大道1号", {"上海", "浦东", "世纪大道1号"}},
        {"上海", "", "世纪大道1号", "上海市  世纪大道1号", {"上海", "", "世纪大道1号"}},
        {" 上 海 ", " 浦\u3000东 ", "世纪大道 1 号", "上海市 浦东区 世纪大道 1 号", {"上海", "浦东", "世纪大道 1 号"}},
        {"上海", "  ", "1号", "上海市  1号", {"上海", "", "1号"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(address::compose(c.city, c.district, c.detail), c.text);
        EXPECT_EQ(address::parse(c.text), c.back);
    }
    // This text has one blank, so it cannot be split into three parts and 浦东 is not taken for a
    // district.
    EXPECT_EQ(address::parse("浦东 世纪大道"), (address::AddressParts{"", "", "浦东 世纪大道"}))
        << "fewer than two blanks: all detail";
}

// Gives the tests the account tab's list and the home tab's booking stack, with a customer set
// directly instead of through the login page.
class AddressPages : public apptest::BookingFixture {
protected:
    std::shared_ptr<ClientMain> main() { return Cmain::myMain.lock(); }
    std::shared_ptr<ClientAccount> account() { return Cmain::myAccount.lock(); }

    // The id set here is the one the pages send as cId, so the checks on the requests rely on
    // "c1".
    void login() { Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800001111"}}; }
    static Json address(const char* id, const char* name, const char* addr) {
        return {{"id", id}, {"name", name}, {"phoneNum", "13700002222"}, {"addr", addr}};
    }
    // Scripting again replaces the earlier answer, which is how a test lets a failed load succeed
    // on the next try.
    void answerAddresses(Json list) {
        http->on(api::address_showAddresses).json({{"message", "1"}, {"pagination", {{"rows", list}}}});
    }
    /// The account tab's list, in management mode.
    void openManagement() {
        // The app starts before the customer is set, and the customer is set before the list is
        // pushed, because the list loads for that customer as it opens.
        start();
        login();
        shell()->selectTab(3);
        passTransition();
        // The list is pushed straight onto the stack, so the tab's own first page has to be hidden
        // by hand.
        account()->myPage->changeVisible(false);
        account()->nav->push(std::make_shared<ClientAddressListView>(address::MANAGE));
        passTransition();
    }
};

TEST_F(AddressPages, AListThatCouldNotLoadOffersToTryAgainAndAnEmptyOneSaysSo) {
    http->on(api::address_showAddresses).fail();
    openManagement();
    EXPECT_EQ(h().text("ClientAddressListView.myPage.emptyTxt"), RowList<Json>::RETRY_TEXT);
    answerAddresses(Json::array());
    h().tap("ClientAddressListView.myPage.emptyTxt");
    settle();
    // Two requests: the load that failed on opening and the one sent by tapping the text.
    EXPECT_EQ(http->requestsFor(api::address_showAddresses).size(), 2u);
    EXPECT_EQ(h().text("ClientAddressListView.myPage.emptyTxt"), ClientAddressListView::EMPTY_TEXT);
    answerAddresses(Json::array({address("a1", "王芳", "老地址")}));
    // The same event follows a saved address; here it shows that a reload with rows takes the
    // empty text away.
    orvessa::pushBackEvent(Globe::ADDRESS_REFRESH);
    settle();
    EXPECT_EQ(h().text("address0.addressTxt"), "老地址");
    EXPECT_FALSE(h().visible("ClientAddressListView.myPage.emptyTxt"));
}

TEST_F(AddressPages, ListLoadsAndManagementRowOpensTheEditPage) {
    answerAddresses(
        Json::array({address("a1", "王芳", "上海市 浦东区 世纪大道 1 号"), address("a2", "李雷", "老地址")}));
    openManagement();
    auto list = account()->nav->find<ClientAddressListView>();
    ASSERT_TRUE(list);
    EXPECT_EQ(h().text("titleTxt"), "地址列表");
    EXPECT_EQ(*http->last(api::address_showAddresses)->var("cId"), "c1");
    EXPECT_EQ(*http->last(api::address_showAddresses)->var("rows"), "100");
    EXPECT_EQ(h().text("address1.sizeTxt"), "1");
    EXPECT_EQ(h().text("address0.addressTxt"), "上海市 浦东区 世纪大道 1 号");

    tapOn("address0");
    passTransition();
    ASSERT_TRUE(account()->nav->find<ClientChangeAddressView>());
    EXPECT_EQ(h().text("titleTxt"), "编辑地址");
    // The fields show the parts without 市 and 区. The detail keeps its own blanks, because only the
    // first two in the text separate parts.
    EXPECT_EQ(h().text("cityTxt"), "上海");
    EXPECT_EQ(h().text("dTxt"), "浦东");
    EXPECT_EQ(h().text("addressTxt"), "世纪大道 1 号");
    // The add button is hidden on the edit page, and the new-address page hides save and delete in
    // turn.
    EXPECT_FALSE(shows("ClientChangeAddressView.myPage.btn1"));

    // Changing the district and saving writes the composed text, then the list reloads.
    h().erase("dTxt");
    h().type("dTxt", "徐汇区");
    // The answer is held back so that the save is still pending while the next taps arrive.
    http->on(api::address_updateAddress).json({{"message", "1"}}).hold();
    tapOn("ClientChangeAddressView.myPage.btn2");
    tapOn("ClientChangeAddressView.myPage.btn2");
    // Delete is tapped during the pending save as well, and it must not reach the server either.
    tapOn("ClientChangeAddressView.myPage.btn3");
    EXPECT_EQ(http->requestsFor(api::address_updateAddress).size(), 1u) << "taps wait for the pending save";
    EXPECT_TRUE(http->requestsFor(api::address_delete).empty());
    // Counted before the answer is released, so that the reload it causes shows up as exactly one
    // more request.
    const auto loads = http->requestsFor(api::address_showAddresses).size();
    http->release(api::address_updateAddress);
    settle();
    // The district was typed with its 区, and composing does not add a second one.
    EXPECT_EQ(*http->last(api::address_updateAddress)->var("addr"), "上海市 徐汇区 世纪大道 1 号");
    EXPECT_EQ(*http->last(api::address_updateAddress)->var("id"), "a1");
    EXPECT_EQ(toast(), "\r地址修改成功！");
    passTransition();
    EXPECT_EQ(http->requestsFor(api::address_showAddresses).size(), loads + 1);
    EXPECT_FALSE(account()->nav->find<ClientChangeAddressView>());
    EXPECT_TRUE(list->visible);

    // A text with fewer than two blanks is all detail; saving it asks for the city; delete
    // goes at once.
    tapOn("address1");
    passTransition();
    // 老地址 has no blanks, so the city field stays empty and the save stops at the city check,
    // before any request for this address.
    EXPECT_EQ(h().text("cityTxt"), "");
    EXPECT_EQ(h().text("addressTxt"), "老地址");
    tapOn("ClientChangeAddressView.myPage.btn2");
    EXPECT_EQ(toast(), "\r请输入城市！");
    http->on(api::address_delete).json({{"message", "1"}});
    advance(5000);
    tapOn("ClientChangeAddressView.myPage.btn3");
    settle();
    EXPECT_EQ(*http->last(api::address_delete)->var("id"), "a2");
    EXPECT_EQ(toast(), "\r地址删除成功！");
}

// Fills the page one field at a time and reads the order of the checks from the toasts: name,
// phone, city, then detail. After that it saves once and follows the reload of the list.
TEST_F(AddressPages, NewAddressChecksInOrderThenSaves) {
    answerAddresses(Json::array());
    openManagement();
    h().tap("addBtn");
    passTransition();
    ASSERT_TRUE(account()->nav->find<ClientNewAddressView>());
    EXPECT_EQ(h().text("titleTxt"), "添加地址");
    EXPECT_EQ(h().text("nameTxt"), "请输入姓名");
    EXPECT_EQ(h().text("cityTxt"), "上海");
    EXPECT_FALSE(shows("ClientNewAddressView.myPage.btn2"));
    EXPECT_FALSE(shows("ClientNewAddressView.myPage.btn3"));

    // Each step changes one field, lets its focus go (an emptied field gets its hint back) and
    // taps save; the first failing check answers.
    struct Step {
        const char* field; // nullptr: the fields as they are
        const char* text;
        const char* toast;
    };
    // The steps build on each other, as nothing is reset between them. When the city is emptied
    // the detail is missing too, and the toast for the city shows that the city is checked first.
    // Filling the city brings the detail's toast back.
    const Step steps[] = {
        {nullptr, "", "\r请输入姓名！"},
        {"nameTxt", "王芳", "\r请输入正确的手机号！"}, // the phone still holds its hint
        {"telTxt", "1370000", "\r请输入正确的手机号！"},
        {"telTxt", "13700002222", "\r请输入详细地址！"}, // the detail holds its hint
        {"cityTxt", "", "\r请输入城市！"},
        {"cityTxt", "北京", "\r请输入详细地址！"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.toast);
        if (s.field) {
            // Erasing comes first because typing adds to what the field holds. An empty text is
            // not typed, which leaves the field to its hint.
            h().erase(s.field);
            if (*s.text) h().type(s.field, s.text);
            // The hint returns when the focus goes, so this must happen before the tap for the
            // check to meet a hint instead of an empty field. A hint must count as nothing
            // entered.
            harness->stage().setFocus(nullptr);
        }
        tapOn("ClientNewAddressView.myPage.btn1");
        EXPECT_EQ(toast(), s.toast);
        // Gives the toast time to go before the next step. Two steps in a row expect the same
        // phone message, and a toast left over would satisfy the second.
        advance(5000);
    }
    EXPECT_TRUE(http->requestsFor(api::address_addAddress).empty());
    EXPECT_EQ(h().text("telTxt"), "13700002222");
    h().erase("nameTxt");
    harness->stage().setFocus(nullptr);
    EXPECT_EQ(h().text("nameTxt"), "请输入姓名") << "an emptied field gets its hint back";
    h().type("nameTxt", "王芳");
    EXPECT_EQ(h().text("nameTxt"), "王芳") << "the hint goes when the field is focused";

    // The city comes from the picker.
    Globe::CITY_ARR = {"上海", "杭州"};
    // The names and ids are matched by index, so both lists need the same length and order. Rows
    // count from 0, which makes row1 杭州.
    Globe::CITY_ID_ARR = {"sh", "hz"};
    tapOn("cityBtn");
    passTransition();
    tapOn("mySelList.myPage.info.row1");
    passTransition();
    EXPECT_EQ(h().text("cityTxt"), "杭州");

    h().type("addressTxt", "西湖路 8 号");
    harness->stage().setFocus(nullptr);
    http->on(api::address_addAddress).json({{"message", "1"}});
    const auto loads = http->requestsFor(api::address_showAddresses).size();
    tapOn("ClientNewAddressView.myPage.btn1");
    settle();
    const auto sent = http->last(api::address_addAddress);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent->var("cId"), "c1");
    EXPECT_EQ(*sent->var("name"), "王芳");
    EXPECT_EQ(*sent->var("phoneNum"), "13700002222");
    // The district was never filled in, so the address has two blanks after the city, which lets
    // parse put the detail back in the right place later.
    EXPECT_EQ(*sent->var("addr"), "杭州市  西湖路 8 号");
    EXPECT_EQ(toast(), "\r新地址添加成功！");
    passTransition();
    EXPECT_EQ(http->requestsFor(api::address_showAddresses).size(), loads + 1) << "addressRefresh reloads the list";
    EXPECT_FALSE(account()->nav->find<ClientNewAddressView>());
    EXPECT_TRUE(account()->nav->find<ClientAddressListView>()->visible);
}

TEST_F(AddressPages, EditPageChecksInOrder) {
    answerAddresses(Json::array({address("a1", "王芳", "上海市 浦东区 世纪大道1号")}));
    openManagement();
    tapOn("address0");
    passTransition();
    struct Step {
        const char* field;
        const char* text;
        const char* toast;
    };
    // Each step adds a fault and leaves the earlier ones in place, so every new toast proves that
    // its check runs before those already failing. Read from the bottom up, the order is name,
    // empty phone, malformed phone, address, city. This differs from the new-address page, where
    // the city is checked before the detail.
    const Step steps[] = {
        {"cityTxt", "", "\r请输入城市！"},           {"addressTxt", "", "\r请输入地址！"},
        {"telTxt", "137", "\r请输入正确的手机号！"}, {"telTxt", "", "\r请输入电话！"},
        {"nameTxt", "", "\r请输入姓名！"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.toast);
        h().erase(s.field);
        if (*s.text) h().type(s.field, s.text);
        harness->stage().setFocus(nullptr);
        // The wait comes before the tap, so that the toast read afterwards belongs to this step.
        advance(5000);
        tapOn("ClientChangeAddressView.myPage.btn2");
        EXPECT_EQ(toast(), s.toast);
    }
    // None of the five failing saves may have sent a request.
    EXPECT_TRUE(http->requestsFor(api::address_updateAddress).empty());
}

TEST_F(AddressPages, ChoiceModeHandsTheRowToTheBookingPage) {
    answerAddresses(
        Json::array({address("a1", "王芳", "上海市 浦东区 世纪大道1号"), address("a2", "李雷", "杭州市  西湖路")}));
    start();
    login();
    // The booking page needs a draft, so one is started and handed to it as it is pushed on the
    // home tab's stack.
    main()->nav->push(std::make_shared<AppointmentAnytimeView>(main()->startDraft(BookingDraft::Mode::onCall)));
    passTransition();
    tapOn("AppointmentAnytimeView.myPage.btn2");
    passTransition();
    ASSERT_TRUE(main()->nav->find<ClientAddressListView>());
    // The same list class serves both tabs, and its mode decides whether a tapped row opens the
    // edit page or goes back to the booking page.
    EXPECT_EQ(main()->nav->find<ClientAddressListView>()->mode(), address::CHOOSE);
    tapOn("address1");
    passTransition();
    EXPECT_FALSE(main()->nav->find<ClientAddressListView>()) << "the list went back";
    EXPECT_TRUE(shows("AppointmentAnytimeView"));
    // The page shows name and phone on one line and the address text unchanged on the next, with
    // both of its blanks.
    EXPECT_EQ(h().text("AppointmentAnytimeView.myPage.addressTxt"), "李雷 13700002222\r杭州市  西湖路");
    auto anytime = std::dynamic_pointer_cast<AppointmentAnytimeView>(main()->nav->find<AppointmentAnytimeView>());
    // The booking page also keeps the id of the chosen row, which the text on the screen does not
    // show.
    EXPECT_EQ(anytime->curAdd(), "a2");

    // Its add button opens the new-address page in the same mode, which returns to the list.
    tapOn("AppointmentAnytimeView.myPage.btn2");
    passTransition();
    h().tap("addBtn");
    passTransition();
    ASSERT_TRUE(main()->nav->find<ClientNewAddressView>());
    back();
    passTransition();
    // Going back once must remove just the new-address page and show the list again; the second
    // step back then reaches the booking page.
    EXPECT_FALSE(main()->nav->find<ClientNewAddressView>());
    EXPECT_TRUE(main()->nav->find<ClientAddressListView>()->visible);
    back();
    passTransition();
    EXPECT_TRUE(shows("AppointmentAnytimeView")) << "back from the choice list returns to the booking page";
}

} // namespace
