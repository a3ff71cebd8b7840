/*
 * Walks the password page through its two uses, a forgotten password from the login page and a
 * change from the profile page, and checks its notices, requests and way out. A run has a fixed
 * order: the number is checked when its field loses focus, a code is sent to it, code and
 * passwords are typed, and comBtn sends the reset, followed by a confirmation message. The helpers
 * of Forget carry out these steps with scripted answers, so a test can stop at a chosen one and
 * spoil it.
 */
#include <gtest/gtest.h>

#include "CodePageFixture.h"
#include "app/data/Globe.h"
#include "app/login/ForgetView.h"
#include "app/orvessa.h"

using namespace app;

namespace {

constexpr const char* kPhone = "13800138000";

class Forget : public apptest::CodePageFixture {
protected:
    void SetUp() override { openShell(); }

    /// Mode 0: from the login page's forgetBtn.
    void openFromLogin() {
        openLogin();
        h().tap("forgetBtn");
        passTransition();
        page = pageNamed<ForgetView>("ForgetView");
        ASSERT_TRUE(page);
    }
    /// Mode 1: from the profile page, which hides the whole shell first.
    void openFromProfile() {
        AllPages::myCView.changeVisible(false);
        // The argument is the mode: the page that opens reports mode() 1.
        AllPages::addChage(1);
        passTransition();
        page = pageNamed<ForgetView>("ForgetView");
        ASSERT_TRUE(page);
    }
    /// Types a number and leaves the field; `registered` is what the server knows of it.
    void enterNumber(const std::string& phone, bool registered = true) {
        // The check answers "0" for a number that has an account and "1" for one that has none, so
        // here "0" is the good answer.
        enterNumberAnswered(phone, registered ? "0" : "1");
    }
    void sendCode() {
        askCode();
        // Clears the notice so that a later toast() belongs to a later step. It also lets about a
        // second pass, which the countdown shows.
        toastGone();
    }
    void typePasswords(const std::string& a, const std::string& b) {
        // Erased first, so that a second call in one test replaces the passwords instead of adding
        // to them.
        h().erase("code1Txt");
        h().type("code1Txt", a);
        h().erase("code2Txt");
        h().type("code2Txt", b);
    }
    /// Runs a whole reset that the server accepts.
    void resetPassword() {
        enterNumber(kPhone);
        sendCode();
        h().type("valueTxt", sentCode());
        typePasswords("newpass1", "newpass1");
        http->on(api::customer_forgetPassword).json(ok());
        // The confirmation goes out over the same call as the code did, so it needs an accepting
        // answer as well.
        http->on(api::customer_sendMessage).json(ok());
        h().tap("comBtn");
        settle();
    }

    std::shared_ptr<ForgetView> page;
};

TEST_F(Forget, TheTwoModesHaveTheirTitles) {
    openFromLogin();
    EXPECT_EQ(page->mode(), 0u);
    EXPECT_EQ(h().text("titleBar.titleTxt"), "忘记密码");
    EXPECT_FALSE(h().visible("titleBar.addBtn"));
    back();
    passTransition();
    EXPECT_TRUE(h().visible("LoginView"));
    EXPECT_FALSE(pageExists("ForgetView"));

    // Leaves the login page too, so that the second opening starts from the shell, as it does for
    // a user.
    back();
    passTransition();
    openFromProfile();
    EXPECT_EQ(page->mode(), 1u);
    EXPECT_EQ(h().text("titleBar.titleTxt"), "修改密码");
    EXPECT_EQ(h().text("nameTxt"), "") << "the number is typed, not prefilled";
}

TEST_F(Forget, TheNumberIsCheckedWhenItsFieldLosesFocus) {
    openFromLogin();
    struct Case {
        const char* phone;
        bool registered;
        const char* toast;
        bool asked;
        bool confirmed;
    };
    // Only a number of eleven digits reaches the server: an empty one, 3 digits and 12 digits are
    // refused on the page with no request.
    const Case cases[] = {
        {"", true, "\r请填写手机号！", false, false},
        {"138", true, "\r请填写正确的手机号！", false, false},
        {"138001380001", true, "\r请填写正确的手机号！", false, false},
        {"13900000009", false, "\r手机号尚未注册！", true, false},
        {kPhone, true, "", true, true},
    };
    for (const auto& c : cases) {
        // The page stays open for all cases; with the old requests gone, last() can speak for this
        // case alone.
        http->clearRequests();
        enterNumber(c.phone, c.registered);
        EXPECT_EQ(toast(), c.toast) << c.phone;
        EXPECT_EQ(http->last(api::customer_testPhoneNumIsExist).has_value(), c.asked) << c.phone;
        EXPECT_EQ(page->numberConfirmed(), c.confirmed) << c.phone;
        toastGone();
    }
}

TEST_F(Forget, AnUnregisteredNumberStopsEverywhere) {
    openFromLogin();
    enterNumber("13900000009", false);
    EXPECT_EQ(toast(), "\r手机号尚未注册！");
    for (const char* control : {"sendBtn", "comBtn"}) {
        // The old notice has to go first, or it would pass for the one that the tap should bring.
        toastGone();
        h().tap(control);
        EXPECT_EQ(toast(), "\r手机号尚未注册！") << control;
    }
    EXPECT_FALSE(http->last(api::customer_sendMessage));
}

TEST_F(Forget, ConfirmChecksComeInOrder) {
    openFromLogin();
    enterNumber(kPhone);
    struct Step {
        std::function<void()> act;
        const char* toast;
    };
    // The steps build on each other: one mends the fault of the step before and leaves the next in
    // place, so the notice shows which check comes first.
    const Step steps[] = {
        // The number grew after its check without leaving the field.
        {[&] { field("nameTxt").setText("138001380001"); }, "\r请输入正确的手机号！"},
        // No code was sent yet.
        {[&] {
             field("nameTxt").setText(kPhone);
             h().type("valueTxt", "1234");
         },
         "\r请输入正确的验证码！"},
        {[&] {
             // The code is asked for here and read back from the message, so the number and the
             // code now pass and the empty password is what remains.
             sendCode();
             h().erase("valueTxt");
             h().type("valueTxt", sentCode());
         },
         "\r请输入密码！"},
        {[&] { typePasswords("12345", "12345"); }, "\r密码不可以少于6位！"},
        {[&] { typePasswords("123456", "654321"); }, "\r两次输入的密码不一致！"},
    };
    for (const auto& s : steps) {
        s.act();
        leaveFields();
        h().tap("comBtn");
        EXPECT_EQ(toast(), s.toast);
        toastGone();
    }
    EXPECT_FALSE(http->last(api::customer_forgetPassword));
}

TEST_F(Forget, SendingTheCodeNeedsANumber) {
    openFromLogin();
    h().tap("sendBtn");
    // Without a typed number none is confirmed, and the page gives the same notice as for an
    // unknown one.
    EXPECT_EQ(toast(), "\r手机号尚未注册！");
    toastGone();
    enterNumber(kPhone);
    sendCode();
    auto sms = http->last(api::customer_sendMessage);
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->var("msg"), "【Sorvia】您的验证码：" + sentCode() + "。请勿将验证码告知他人并确认是您本人操作。");
    EXPECT_EQ(h().text("sendTxt"), "89秒后可重新发送") << "a second went by with the toast";
    EXPECT_FALSE(h().visible("sendBtn"));
    // The count showed 89 after one second, so 89 more bring the button back.
    advance(89000);
    EXPECT_TRUE(h().visible("sendBtn"));
}

TEST_F(Forget, ANewNumberInvalidatesTheCode) {
    openFromLogin();
    enterNumber(kPhone);
    sendCode();
    // Kept so that the old code can be typed again after the change of number; it must then be
    // refused.
    const auto code = sentCode();
    h().type("valueTxt", code);
    enterNumber("13900000001");
    // A new number empties the code field and ends the countdown at once, so a code can be asked
    // for straight away.
    EXPECT_EQ(h().text("valueTxt"), "");
    EXPECT_TRUE(h().visible("sendBtn"));
    h().type("valueTxt", code);
    typePasswords("123456", "123456");
    leaveFields();
    h().tap("comBtn");
    EXPECT_EQ(toast(), "\r请输入正确的验证码！");
}

TEST_F(Forget, ResetFromTheLoginPageReturnsToIt) {
    openFromLogin();
    resetPassword();
    auto set = http->last(api::customer_forgetPassword);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->var("phoneNum"), kPhone);
    EXPECT_EQ(set->var("newPassword"), "newpass1");
    // The code is cut out of the first message, because the confirmation is the last one by now.
    // The prefix is skipped by its length in bytes, and four digits follow.
    EXPECT_EQ(set->var("code"), http->requestsFor(api::customer_sendMessage)
                                    .front()
                                    .var("msg")
                                    ->substr(std::string("【Sorvia】您的验证码：").size(), 4));
    auto confirmation = http->last(api::customer_sendMessage);
    EXPECT_EQ(confirmation->var("phoneNum"), kPhone);
    EXPECT_EQ(confirmation->var("msg"), "【Sorvia】您的密码已修改成功。请勿将密码告知他人并确认是您本人操作。");
    passTransition();
    EXPECT_FALSE(pageExists("ForgetView"));
    EXPECT_TRUE(h().visible("LoginView"));
    EXPECT_FALSE(h().visible("Cmain"));
}

TEST_F(Forget, ChangeFromTheProfileReturnsToTheShell) {
    openFromProfile();
    resetPassword();
    passTransition();
    EXPECT_FALSE(pageExists("ForgetView"));
    // Opening from the profile hid the shell, so both ways out, the finished change and the back
    // key, have to show it again.
    EXPECT_TRUE(h().visible("Cmain"));

    openFromProfile();
    back();
    passTransition();
    EXPECT_FALSE(pageExists("ForgetView"));
    EXPECT_TRUE(h().visible("Cmain"));
}

TEST_F(Forget, AFailedStepLeavesThePageOpen) {
    openFromLogin();
    enterNumber(kPhone);
    sendCode();
    h().type("valueTxt", sentCode());
    typePasswords("newpass1", "newpass1");
    http->on(api::customer_forgetPassword).json(refused("验证码不正确！"));
    h().tap("comBtn");
    passTransition();
    EXPECT_EQ(toast(), "\r验证码不正确！") << "the server's cause, since only it knows the code";
    toastGone();
    // The one message is the code itself.
    EXPECT_EQ(http->requestsFor(api::customer_sendMessage).size(), 1u) << "no confirmation after a refusal";
    // The password changed but its confirmation SMS failed: the page stays.
    http->on(api::customer_forgetPassword).json(ok());
    http->on(api::customer_sendMessage).json(refused("发送失败"));
    // The refusal left the typed values in place, so a second tap sends them again; this time the
    // reset passes and the confirmation fails.
    h().tap("comBtn");
    passTransition();
    EXPECT_TRUE(pageExists("ForgetView"));
    EXPECT_TRUE(h().visible("ForgetView"));
}

} // namespace

TEST_F(Forget, ALeavingPageSaysNothingAboutItsNumber) {
    // Back with the empty number field focused: no "请填写手机号！" over the next page.
    openFromLogin();
    h().erase("nameTxt");
    // The tap takes the focus from the empty field, which on a page that stays would bring the
    // notice.
    h().tap("titleBar.backBtn");
    settle();
    EXPECT_EQ(toast(), "");
    passTransition();
    EXPECT_FALSE(pageExists("ForgetView"));

    // A number check that answers after the page left says nothing either.
    openFromLogin();
    // "1" would bring the notice of an unregistered number. It is held until the page is on its
    // way out, so silence shows that the late answer is dropped.
    http->on(api::customer_testPhoneNumIsExist).hold().json({{"message", "1"}});
    h().type("nameTxt", kPhone);
    leaveFields();
    back();
    http->release();
    settle();
    EXPECT_EQ(toast(), "");
}
