/*
 * Drives the registration page as a user would, against scripted server answers, and checks what
 * it shows, what it sends and in which order. The usual path is to type a number and leave its
 * field so the number check runs, ask for an SMS code, fill in the rest and tap comBtn. Answers
 * are set on `http` before the action that needs them; hold() keeps one back until release(),
 * which is how late answers are staged. The tests move time themselves, and toastGone() clears a
 * toast so that it isn't read as the result of the next step. One test needs no page and checks
 * drawCode() alone.
 */
#include <gtest/gtest.h>

#include <set>

#include "CodePageFixture.h"
#include "app/data/Globe.h"
#include "app/kit/SelListView.h"
#include "app/login/RegView.h"
#include "app/login/VerifyCode.h"
#include "app/orvessa.h"
#include "display/Clip.h"

using namespace app;

namespace {

// Eleven digits, the length the page accepts: the number-check table below has 10, 12 and 13
// digits refused without a request.
constexpr const char* kPhone = "13800138000";

// Opens the registration page from the login page before each test and gives short forms of the
// page's usual steps.
class Reg : public apptest::CodePageFixture {
protected:
    // The order matters: regBtn is on the login page, and the new page is looked up once the
    // transition has passed. A failed ASSERT here also keeps the test body from running with a
    // null `page`.
    void SetUp() override {
        openShell();
        openLogin();
        h().tap("regBtn");
        passTransition();
        page = pageNamed<RegView>("RegView");
        ASSERT_TRUE(page);
    }

    /// Types a number and leaves the field, which checks it.
    /// "1" from the number check: nobody registered the number yet.
    void enterNumber(const std::string& phone, bool free = true) { enterNumberAnswered(phone, free ? "1" : "0"); }
    void sendCode(bool accepted = true) { askCode(accepted); }
    // Leaves the number alone, so enterNumber() has to come first. It picks sex "2", and the
    // default passwords have six characters, the fewest the page takes.
    void fillRest(const std::string& code, const std::string& pass1 = "123456", const std::string& pass2 = "123456") {
        h().tap("sex2Btn");
        typeCodeAndPasswords(code, pass1, pass2);
    }

    // Set once in SetUp: a test that goes back and opens the page again still holds the first one
    // here.
    std::shared_ptr<RegView> page;
};

TEST_F(Reg, OpensOverTheHiddenLoginPage) {
    EXPECT_EQ(h().text("titleBar.titleTxt"), "注册");
    EXPECT_FALSE(h().visible("titleBar.addBtn"));
    // The login page is only hidden, not closed, which is why going back can show it again below.
    EXPECT_FALSE(h().visible("LoginView"));
    EXPECT_TRUE(h().visible("sendBtn"));
    EXPECT_FALSE(h().visible("sendTxt"));
    EXPECT_TRUE(h().visible("nameHint"));
    // State 1 is the look of a sex not chosen, 2 that of the chosen one, so a new page has no
    // choice made.
    EXPECT_EQ(h().get<display::Clip>("sex1").currentState(), 1);
    EXPECT_EQ(h().get<display::Clip>("sex2").currentState(), 1);
    for (const char* f : {"code1Txt", "code2Txt"}) EXPECT_TRUE(field(f).displayAsPassword()) << f;
    back();
    passTransition();
    EXPECT_TRUE(h().visible("LoginView"));
    EXPECT_FALSE(pageExists("RegView"));
}

TEST_F(Reg, TheNumberIsCheckedWhenItsFieldLosesFocus) {
    // `answer` is what the server would say, `asked` whether the page sends the question at all,
    // and `confirmed` what it holds afterwards.
    struct Case {
        const char* phone;
        const char* answer;
        const char* toast;
        bool asked;
        bool confirmed;
    };
    // Every badly formed number has the answer "1" waiting, so its refusal can only come from the
    // page itself. An empty field is left without a toast. The taken number comes right after the
    // free one, so the last row also shows that a confirmation is withdrawn.
    const Case cases[] = {
        {"", "1", "", false, false},
        {"1", "1", "\r请填写正确的手机号！", false, false},
        {"1380013800", "1", "\r请填写正确的手机号！", false, false},
        {"138001380001", "1", "\r请填写正确的手机号！", false, false},
        {"1380013800012", "1", "\r请填写正确的手机号！", false, false},
        {kPhone, "1", "", true, true},
        {"13900000001", "0", "\r手机号已被注册！", true, false},
    };
    for (const auto& c : cases) {
        // last() could otherwise return a request from an earlier row.
        http->clearRequests();
        enterNumber(c.phone, std::string(c.answer) == "1");
        EXPECT_EQ(toast(), c.toast) << c.phone;
        auto asked = http->last(api::customer_testPhoneNumIsExist);
        EXPECT_EQ(asked.has_value(), c.asked) << c.phone;
        if (asked) { EXPECT_EQ(asked->var("phoneNum"), c.phone); }
        EXPECT_EQ(page->numberConfirmed(), c.confirmed) << c.phone;
        toastGone();
    }
    // The check does not raise the loading cover.
    http->on(api::customer_testPhoneNumIsExist).hold();
    // Erasing comes first because type() adds to what the field holds. The answer is held, so the
    // cover is looked at while the check is still under way.
    h().erase("nameTxt");
    h().type("nameTxt", kPhone);
    leaveFields();
    EXPECT_FALSE(orvessa::myLoading->visible);
}

TEST_F(Reg, RegisterChecksComeInOrder) {
    // Each step mends the fault just reported and leaves the next one in place, so the toast shows
    // which check comes next: number format, number taken, sex, password length, matching
    // passwords, code. The steps build on one another and can't be reordered.
    struct Step {
        std::function<void()> act;
        const char* toast;
    };
    const Step steps[] = {
        {[] {}, "\r请填写正确的手机号！"},
        {[&] {
             enterNumber(kPhone, false);
             toastGone();
         },
         "\r手机号已被注册！"},
        {[&] { enterNumber("13900000009"); }, "\r请选择性别！"},
        {[&] {
             h().tap("sex1Btn");
             h().type("code1Txt", "12345");
         },
         "\r密码不可以少于6位！"},
        {[&] {
             // Typing adds to the field: "12345" and "6" make "123456", long enough, while
             // "123457" differs in its last digit only.
             h().type("code1Txt", "6");
             h().type("code2Txt", "123457");
         },
         "\r两次输入的密码不一致！"},
        // No code was sent: the expected code cannot be typed.
        {[&] {
             // Without the erase the field would hold "123457123456" and the passwords would still
             // differ.
             h().erase("code2Txt");
             h().type("code2Txt", "123456");
             h().type("valueTxt", "1234");
         },
         "\r验证码不正确！"},
    };
    for (const auto& s : steps) {
        s.act();
        h().tap("comBtn");
        EXPECT_EQ(toast(), s.toast);
        toastGone();
    }
    // Six taps on comBtn, and none got as far as the server.
    EXPECT_FALSE(http->last(api::customer_regist));
    EXPECT_EQ(page->sex(), "1");
    EXPECT_EQ(h().get<display::Clip>("sex1").currentState(), 2);
    // The two choices exclude each other: choosing one puts the other's clip back to state 1.
    h().tap("sex2Btn");
    EXPECT_EQ(page->sex(), "2");
    EXPECT_EQ(h().get<display::Clip>("sex1").currentState(), 1);
    EXPECT_EQ(h().get<display::Clip>("sex2").currentState(), 2);
}

TEST_F(Reg, SendingTheCodeNeedsAFreeNumber) {
    // Leaving an empty number field is silent, but asking for a code with it is not.
    h().tap("sendBtn");
    EXPECT_EQ(toast(), "\r请填写正确的手机号！");
    toastGone();
    enterNumber(kPhone, false);
    toastGone();
    h().tap("sendBtn");
    EXPECT_EQ(toast(), "\r手机号已被注册！");
    EXPECT_FALSE(http->last(api::customer_sendMessage));
}

TEST_F(Reg, AWholeRegistrationEndsBackAtTheLoginPage) {
    // Names and ids are paired by index: 北京 goes with "bj".
    Globe::CITY_ARR = {"上海", "北京"};
    Globe::CITY_ID_ARR = {"sh", "bj"};
    enterNumber(kPhone);
    sendCode();
    auto sms = http->last(api::customer_sendMessage);
    ASSERT_TRUE(sms);
    const auto code = sentCode();
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(sms->var("phoneNum"), kPhone);
    // The page writes the whole SMS text itself, code included, so the test can read the code out
    // of the request.
    EXPECT_EQ(sms->var("msg"), "【Sorvia】注册验证码：" + code + "。请勿将验证码告知他人并确认是您本人操作。");
    EXPECT_EQ(toast(), "\r验证码已发送，请注意查收！");
    toastGone();

    // The city picked shows its name but does not reach the server.
    h().tap("cityBtn");
    ASSERT_TRUE(orvessa::mySelList->visible);
    h().tap("txt"); // the row on top: 北京
    EXPECT_FALSE(orvessa::mySelList->visible);
    EXPECT_EQ(h().text("cityTxt"), "北京");

    fillRest(code, "abc123", "abc123");
    h().type("inviteTxt", "INV42");
    // All three answers must be in place before the tap, because one request leads to the next:
    // the registration, then a login that yields the customer id, then the coupon for that id.
    http->on(api::customer_regist).json(ok());
    http->on(api::customer_login).json(customer(kPhone, 41));
    http->on(api::customer_addCoupons).json(ok());
    h().tap("comBtn");
    settle();
    auto reg = http->last(api::customer_regist);
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->var("phoneNum"), kPhone);
    EXPECT_EQ(reg->var("password"), "abc123");
    EXPECT_EQ(reg->var("sex"), "2");
    // 北京 was picked, yet "sh" is sent, the id of the first entry.
    EXPECT_EQ(reg->var("cityId"), "sh");
    EXPECT_EQ(reg->var("invitedCode"), "INV42");
    EXPECT_EQ(reg->var("code"), code);
    EXPECT_EQ(toast(), "\r注册成功！");
    auto login = http->last(api::customer_login);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->var("password"), "abc123");
    auto coupon = http->last(api::customer_addCoupons);
    ASSERT_TRUE(coupon);
    // 41 is the id in the login answer above, so the coupon can't be asked for before that answer
    // is in.
    EXPECT_EQ(coupon->var("id"), "41");
    EXPECT_EQ(coupon->var("couponsCode"), Globe::WELCOME_COUPON_CODE);
    passTransition();
    EXPECT_FALSE(pageExists("RegView"));
    EXPECT_TRUE(h().visible("LoginView"));
    EXPECT_EQ(h().text("nameTxt"), "") << "the login page is not filled from the registration";
    EXPECT_TRUE(Globe::USER_OBJ.is_null()) << "the background login logs nobody in";
}

TEST_F(Reg, AnInvitationMayBeLeftEmpty) {
    enterNumber(kPhone);
    sendCode();
    toastGone();
    fillRest(sentCode());
    http->on(api::customer_regist).json(refused("验证码不正确！"));
    h().tap("comBtn");
    settle();
    ASSERT_TRUE(http->last(api::customer_regist));
    EXPECT_EQ(http->last(api::customer_regist)->var("invitedCode"), "");
    // Only the server knows the code: its refusal is shown and nothing further happens.
    EXPECT_EQ(toast(), "\r验证码不正确！");
    EXPECT_FALSE(http->last(api::customer_login));
    EXPECT_TRUE(h().visible("RegView"));
}

TEST_F(Reg, TheCountdownRunsFrom90To1ThenGivesWayToSendBtn) {
    enterNumber(kPhone);
    sendCode();
    EXPECT_FALSE(h().visible("sendBtn"));
    // The text is read before each second passes: "90" shows at once, "1" after 89 seconds, and
    // sendBtn is back after the 90th.
    for (int left = 90; left >= 1; --left) {
        ASSERT_EQ(h().text("sendTxt"), std::to_string(left) + "秒后可重新发送");
        ASSERT_TRUE(h().visible("sendTxt"));
        advance(1000);
    }
    EXPECT_TRUE(h().visible("sendBtn"));
    EXPECT_FALSE(h().visible("sendTxt"));
    // Five more seconds show that no further tick hides the button again.
    advance(5000);
    EXPECT_TRUE(h().visible("sendBtn"));
}

TEST_F(Reg, ARefusedSmsShowsItsCauseStartsNoCountdownAndKeepsTheEarlierCode) {
    enterNumber(kPhone);
    http->on(api::customer_sendMessage).json(refused("发送过于频繁，请60秒后再试"));
    h().tap("sendBtn");
    settle();
    EXPECT_EQ(toast(), "\r发送过于频繁，请60秒后再试");
    toastGone();
    EXPECT_TRUE(h().visible("sendBtn"));
    // A code texted earlier still holds on the server, so the typed code is still sent.
    ASSERT_TRUE(page->codeAsked());
    // The refused request is the last SMS sent, so its code is the one typed here.
    fillRest(sentCode());
    // Only the sending matters here; with the answer held, no login follows.
    http->on(api::customer_regist).hold();
    h().tap("comBtn");
    EXPECT_TRUE(http->last(api::customer_regist));
}

TEST_F(Reg, ANewNumberInvalidatesTheCode) {
    enterNumber(kPhone);
    sendCode();
    const auto code = sentCode();
    h().type("valueTxt", code);
    // Ten seconds leave 80 on the countdown, so sendBtn can only return because the number
    // changed.
    advance(10000);
    enterNumber("13900000009");
    EXPECT_EQ(h().text("valueTxt"), "");
    EXPECT_TRUE(h().visible("sendBtn"));
    EXPECT_FALSE(h().visible("sendTxt"));
    // The old code is typed again by hand: it is refused without asking the server, since no code
    // was requested for the new number.
    fillRest(code);
    h().tap("comBtn");
    EXPECT_EQ(toast(), "\r验证码不正确！");
    // Leaving the field with the same number again changes nothing.
    toastGone();
    sendCode();
    const auto second = sentCode();
    // fillRest() left the old code in the field, and typing would add to it.
    h().erase("valueTxt");
    h().type("valueTxt", second);
    // A check of the same number must keep both the typed code and the running countdown.
    enterNumber("13900000009");
    EXPECT_EQ(h().text("valueTxt"), second);
    EXPECT_FALSE(h().visible("sendBtn"));
}

TEST_F(Reg, ALateAnswerForAnEarlierNumberIsDropped) {
    http->on(api::customer_testPhoneNumIsExist).json({{"message", "1"}}).hold();
    h().type("nameTxt", kPhone);
    leaveFields();
    h().erase("nameTxt");
    h().type("nameTxt", "139");
    leaveFields();
    toastGone();
    // The "1" was meant for kPhone, but the field now holds "139". Taking it would confirm a
    // number that is not even well formed.
    http->release();
    settle();
    EXPECT_FALSE(page->numberConfirmed());
}

TEST_F(Reg, TheKeyboardLiftsTheScreenOverTheFocusedField) {
    // code2Txt sits at 372..460 on a 1136-high screen: a 600-pixel keyboard leaves 124 too few.
    h().type("code2Txt", "1");
    h().keyboard(true, 600);
    // The keyboard leaves 536 pixels, 76 of them below the field's lower edge at 460; lifting by
    // 124 makes that 200.
    EXPECT_EQ(root->y, -124);
    h().keyboard(false);
    EXPECT_EQ(root->y, 0);
    // A field high enough above the keyboard stays where it is.
    h().type("nameTxt", "1");
    h().keyboard(true, 300);
    EXPECT_EQ(root->y, 0);
    h().type("code2Txt", "1");
    h().keyboard(true, 600);
    EXPECT_EQ(root->y, -124);
    h().type("nameTxt", "1");
    // No keyboard(false) comes before this, so the screen returns without the keyboard being
    // reported as hidden.
    leaveFields();
    EXPECT_EQ(root->y, 0) << "the number field losing focus puts the screen back";
}

TEST_F(Reg, NothingShiftsOnIos) {
    back();
    passTransition();
    // Set before the page is opened again, so the new page starts with the flag on. The field and
    // keyboard are those that lift the screen by 124 elsewhere.
    Globe::IOS = true;
    h().tap("regBtn");
    passTransition();
    h().type("code2Txt", "1");
    h().keyboard(true, 600);
    EXPECT_EQ(root->y, 0);
}

// 4000 codes give 16000 digits, so 1600 of each are expected, and a tolerance of 200 is over five
// standard deviations. Uniform draws from 10000 codes give about 3300 different ones, well above
// 3000. The size check also requires leading zeros to be kept.
TEST(VerifyCode, CodesAreFourUniformDigits) {
    std::set<std::string> seen;
    int digits[10] = {};
    for (int i = 0; i < 4000; ++i) {
        auto code = drawCode();
        ASSERT_EQ(code.size(), 4u);
        for (char c : code) {
            ASSERT_TRUE(c >= '0' && c <= '9') << code;
            ++digits[c - '0'];
        }
        seen.insert(code);
    }
    EXPECT_GT(seen.size(), 3000u);
    for (int d : digits) EXPECT_NEAR(d, 1600, 200);
}

} // namespace

TEST_F(Reg, SendingRightAfterTypingWaitsForTheNumberCheck) {
    struct Case {
        const char* check;
        const char* toast;
        bool sent;
    };
    // The taken number first: a sent code hides sendBtn behind its countdown.
    const Case cases[] = {{"0", "\r手机号已被注册！", false}, {"1", "\r验证码已发送，请注意查收！", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        http->clearRequests();
        http->on(api::customer_testPhoneNumIsExist).hold().json({{"message", c.check}});
        http->on(api::customer_sendMessage).json(ok());
        h().erase("nameTxt");
        // Each row uses another number, so the second is checked afresh instead of resting on the
        // first verdict.
        h().type("nameTxt", c.sent ? kPhone : "13900000001");
        h().tap("sendBtn"); // the press takes the focus: the check starts, the tap follows at once
        settle();
        EXPECT_EQ(toast(), "") << "no verdict from an earlier answer";
        EXPECT_FALSE(http->last(api::customer_sendMessage));
        // sendBtn is not tapped again: the one tap made during the check is carried out, or
        // refused, once the answer is in.
        http->release();
        settle();
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(http->last(api::customer_sendMessage).has_value(), c.sent);
        toastGone();
    }
}

TEST_F(Reg, BackWithTheCityPickerOpenClosesOnlyThePicker) {
    Globe::CITY_ARR = {"上海", "杭州"};
    Globe::CITY_ID_ARR = {"1", "2"};
    h().tap("cityBtn");
    ASSERT_TRUE(h().visible("mySelList"));
    back();
    EXPECT_FALSE(h().visible("mySelList"));
    EXPECT_FALSE(page->hasLeft()) << "the page stays under the closed picker";
    // The picker works again afterwards, and answers this page.
    h().tap("cityBtn");
    // Rows count from 0, so this is the second city.
    h().tap("row1");
    EXPECT_EQ(h().text("cityTxt"), "杭州");
    EXPECT_FALSE(h().visible("mySelList"));
    // With the picker closed, the same back step now leaves the page.
    back();
    passTransition();
    EXPECT_FALSE(pageExists("RegView"));
    EXPECT_TRUE(h().visible("LoginView"));
}

TEST_F(Reg, GoingBackWhileTheRegistrationIsOnItsWayGoesNoFurther) {
    enterNumber(kPhone);
    sendCode();
    toastGone();
    fillRest("4242");
    // The held answer is a success, the one that would normally bring the toast and the login.
    http->on(api::customer_regist).hold().json(ok());
    h().tap("comBtn");
    back();
    // Released before passTransition(), so the answer comes while the page is being left.
    http->release();
    settle();
    EXPECT_EQ(toast(), "") << "no 注册成功 over the login page";
    EXPECT_FALSE(http->last(api::customer_login)) << "no login for the coupon";
    passTransition();
    EXPECT_FALSE(pageExists("RegView"));
}
