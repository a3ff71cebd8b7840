/*
 * Plays the login page from first use to the next start of the app and checks what it shows, sends
 * and stores. A login passes the page's own checks, then one request, and the kind of user in the
 * answer decides whether the shell or the technician's workspace follows. The account file keeps
 * the number and the remember flag, while the password belongs in the protected storage, which
 * answers off the UI thread; tests therefore call settle() before reading it. restart() begins a
 * new run with the file and the storage kept.
 */
#include <gtest/gtest.h>

#include <thread>

#include "SignInFixture.h"
#include "app/data/Globe.h"
#include "app/login/AccountFile.h"
#include "app/login/LoginView.h"
#include "app/orvessa.h"

using namespace app;

namespace {

constexpr const char* kPhone = "13800138000";
constexpr const char* kPassword = "secret88";

class Login : public apptest::SignInFixture {
protected:
    void SetUp() override { openShell(); }

    // Erases first, so a second call replaces what the first typed.
    void fillIn(const std::string& phone, const std::string& password) {
        h().erase("nameTxt");
        h().type("nameTxt", phone);
        h().erase("codeTxt");
        h().type("codeTxt", password);
    }
    // myLogin is a weak reference, so this turns false once the page has been destroyed, not when
    // it is merely hidden.
    bool loginPageOpen() { return AllPages::myLogin.lock() != nullptr; }
    bool shellOnView() { return h().visible("Cmain"); }
};

TEST_F(Login, FirstUseCreatesTheFileAndWaits) {
    openLogin();
    const auto file = accountFile();
    EXPECT_NE(file.find("<Date>"), std::string::npos) << file;
    // A fresh file holds a single space in its elements; the page must treat that as no number and
    // leave the field empty.
    EXPECT_NE(file.find("<account> </account>"), std::string::npos) << file;
    EXPECT_NE(file.find("<remember> </remember>"), std::string::npos) << file;
    EXPECT_EQ(h().text("nameTxt"), "");
    EXPECT_FALSE(h().visible("remMc"));
    EXPECT_EQ(h().text("titleBar.titleTxt"), "登录");
    EXPECT_FALSE(h().visible("titleBar.addBtn"));
    EXPECT_TRUE(h().visible("nameHint"));
    EXPECT_TRUE(http->requests().empty());
    EXPECT_TRUE(field("codeTxt").displayAsPassword());
}

TEST_F(Login, ChecksComeInOrderBeforeAnyRequest) {
    openLogin();
    struct Case {
        const char* phone;
        const char* password;
        const char* toast;
    };
    // The faults are listed in the order of the checks. Without a number the password does not
    // matter; 10, 12 and 13 digits are refused, as is a password of 5 characters, while 6 are
    // enough in the tests below.
    const Case cases[] = {
        {"", "", "\r请输入手机号！"},
        {"", kPassword, "\r请输入手机号！"},
        {"1380013800", kPassword, "\r请输入正确的手机号！"},
        {"138001380001", kPassword, "\r请输入正确的手机号！"},
        {"1380013800012", kPassword, "\r请输入正确的手机号！"},
        {kPhone, "", "\r请输入密码！"},
        {kPhone, "12345", "\r请输入正确的密码！"},
    };
    for (const auto& c : cases) {
        fillIn(c.phone, c.password);
        h().tap("loginBtn");
        EXPECT_EQ(toast(), c.toast) << c.phone << " / " << c.password;
        toastGone();
    }
    EXPECT_TRUE(http->requests().empty());
    // The field takes 13 digits at most, and digits only.
    fillIn("13800138000123456", "");
    // 17 digits are cut to the first 13. That is still more than the 11 of a phone number, so the
    // check at the login button is needed as well.
    EXPECT_EQ(h().text("nameTxt"), "1380013800012");
    h().erase("nameTxt");
    h().type("nameTxt", "138a0013-8000");
    EXPECT_EQ(h().text("nameTxt"), "13800138000");
}

TEST_F(Login, CustomerReturnsToTheShellLoggedIn) {
    openLogin();
    EXPECT_FALSE(shellOnView());
    int heard = 0;
    // Attached before the tap, to count that the login is announced once and not twice.
    root->addListener(Globe::LOGIN_COM, [&](display::Event&) { ++heard; });
    http->on(api::customer_login).json(customer(kPhone));
    fillIn(kPhone, "123456");
    h().tap("loginBtn");
    settle();
    auto sent = http->last(api::customer_login);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->var("phoneNum"), kPhone);
    EXPECT_EQ(sent->var("password"), "123456");
    EXPECT_EQ(toast(), "\r登录成功！");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(Globe::CUR_ACCOUNT, kPhone);
    EXPECT_EQ(Globe::CUR_PASSWORD, "123456");
    EXPECT_EQ(Globe::USER_OBJ["id"], 7);
    // The account data is in place while the page is still leaving; the shell shows when the
    // transition is over.
    passTransition();
    EXPECT_TRUE(shellOnView());
    EXPECT_FALSE(loginPageOpen());
    EXPECT_FALSE(pageExists("LoginView")) << "the login page is destroyed";
    // The number is remembered for next time, the password is not.
    EXPECT_NE(accountFile().find("<account>13800138000</account>"), std::string::npos);
    EXPECT_NE(accountFile().find("<remember>false</remember>"), std::string::npos);
    // remBtn was not tapped, so the protected storage stays empty.
    EXPECT_FALSE(secrets.get(kPhone));
}

TEST_F(Login, TheKeyboardAloneLogsIn) {
    openLogin();
    http->on(api::customer_login).json(customer(kPhone));
    // Where each Tab puts the keyboard, and Shift-Tab back.
    auto focused = [&] {
        // No control may have the keyboard yet; that gives an empty name rather than a null
        // access.
        auto* f = stage->keyFocus();
        return f ? f->name : std::string();
    };
    auto tabTo = [&](const std::string& name) {
        // Stops after 20 Tabs, so a control that cannot be reached fails the assertion instead of
        // looping for ever.
        for (int i = 0; i < 20 && focused() != name; ++i) stage->keyDown(display::Key::Tab);
        return focused() == name;
    };
    ASSERT_TRUE(tabTo("nameTxt"));
    // The stage keeps the keyboard's control and the field that takes text apart; here both must
    // be the same.
    EXPECT_EQ(stage->focus(), &field("nameTxt")) << "a field the keyboard is on takes the typing";
    stage->textInput(kPhone);
    // Enter in a one-line field moves on, as Tab does.
    stage->keyDown(display::Key::Enter);
    EXPECT_EQ(focused(), "codeTxt");
    stage->textInput("123456");
    // Going back must not disturb the number already typed.
    stage->keyDown(display::Key::BackTab);
    EXPECT_EQ(focused(), "nameTxt");
    EXPECT_EQ(h().text("nameTxt"), kPhone);
    ASSERT_TRUE(tabTo("loginBtn"));
    ASSERT_TRUE(stage->find("keyFocusMark") && stage->find("keyFocusMark")->visible) << "the control is marked";
    // Reaching the button does not press it; the request waits for Enter.
    EXPECT_TRUE(http->requestsFor(api::customer_login).empty());
    stage->keyDown(display::Key::Enter);
    settle();
    auto sent = http->last(api::customer_login);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->var("phoneNum"), kPhone);
    EXPECT_EQ(sent->var("password"), "123456");
    passTransition();
    EXPECT_TRUE(shellOnView());
    // Every control the keyboard reached lay on the login page, and it went round.
    openLogin();
    std::vector<std::string> order;
    // The path names the page a control lies on, which shows that nothing behind the login page
    // can be reached.
    for (auto* c : stage->keyControls()) order.push_back(c->debugPath());
    ASSERT_FALSE(order.empty());
    for (const auto& p : order) EXPECT_NE(p.find("LoginView"), std::string::npos) << p;
    // With n controls the first Tab lands on the first and the n-th on the last; one more has to
    // wrap round to the first.
    for (size_t i = 0; i < order.size(); ++i) stage->keyDown(display::Key::Tab);
    EXPECT_EQ(stage->keyFocus()->debugPath(), order.back());
    stage->keyDown(display::Key::Tab);
    EXPECT_EQ(stage->keyFocus()->debugPath(), order.front());
    // Escape is the back key: the page leaves.
    back();
    passTransition();
    EXPECT_FALSE(loginPageOpen());
}

TEST_F(Login, TechnicianGoesOnToTheWorkspaceAndLogsOutBackToTheShell) {
    openLogin();
    // The workspace sends requests of its own as soon as it opens, so their answers are scripted
    // before the login.
    http->on(api::customer_login).json(technician("李师傅"));
    http->on(api::technician_update).json({{"message", "1"}});
    http->on(api::orderform_findCurrentOrderform).json({{"message", "1"}});
    // The workspace's home looks for where the phone is; no answer here.
    http->on("v1").silence();
    fillIn("13900000001", "123456");
    h().tap("loginBtn");
    settle();
    EXPECT_EQ(Globe::USER_OBJ["name"], "李师傅");
    // A technician is kept in USER_OBJ alone; the account and password of a customer login stay
    // empty.
    EXPECT_EQ(Globe::CUR_ACCOUNT, "");
    EXPECT_EQ(Globe::CUR_PASSWORD, "");
    passTransition();
    EXPECT_FALSE(loginPageOpen());
    EXPECT_TRUE(h().visible("ServiceMainView"));
    EXPECT_EQ(h().text("ServiceMainView.myPage.titleBar.titleTxt"), "我的首页");
    EXPECT_EQ(h().text("ServiceMainView.myPage.nameTxt"), "李师傅");
    EXPECT_FALSE(shellOnView());
    // The workspace's home is where a technician stays: the back key does not leave it.
    back();
    passTransition();
    EXPECT_TRUE(h().visible("ServiceMainView"));
    EXPECT_FALSE(shellOnView());
    http->on(api::customer_logout).json({{"message", "1"}});
    toastGone(); // "登录成功！" lies over the middle of the screen for a second
    h().tap("logoutBtn");
    passTransition();
    EXPECT_FALSE(pageExists("Smain")) << "not a dead end";
    EXPECT_TRUE(shellOnView());
    EXPECT_FALSE(Globe::loggedIn());
    // The server ends the session too, even though the page that asked has gone.
    settle();
    // One request, counted after the page is gone: leaving must neither cancel the logout nor send
    // it twice.
    EXPECT_EQ(http->requestsFor(api::customer_logout).size(), 1u);
}

TEST_F(Login, TechnicianPageLeavesToTheLeft) {
    openLogin();
    // Locked before the login, so the page stays alive for the check of outNum while it leaves.
    auto page = AllPages::myLogin.lock();
    http->on(api::customer_login).json(technician("李师傅"));
    http->on("v1").silence();
    fillIn("13900000001", "123456");
    h().tap("loginBtn");
    settle();
    EXPECT_EQ(page->outNum, 2u);
}

TEST_F(Login, RefusalShowsTheServersCauseAndKeepsThePage) {
    openLogin();
    http->on(api::customer_login).json(refused("密码错误"));
    fillIn(kPhone, "123456");
    h().tap("loginBtn");
    settle();
    EXPECT_EQ(toast(), "\r密码错误");
    EXPECT_TRUE(loginPageOpen());
    EXPECT_TRUE(Globe::USER_OBJ.is_null());
    // An answered request saves the number even when the login is refused; a request that fails
    // altogether leaves the file as it was, as a later test shows.
    EXPECT_NE(accountFile().find("<account>13800138000</account>"), std::string::npos) << "saved whatever the answer";
}

TEST_F(Login, AnAnswerOfAnotherKindKeepsThePage) {
    openLogin();
    // "1" reports success, but the type is neither customer nor technician, so there is no place
    // to go on to and nobody is logged in.
    http->on(api::customer_login).json({{"message", "1"}, {"type", "operator"}});
    fillIn(kPhone, "123456");
    h().tap("loginBtn");
    passTransition();
    EXPECT_TRUE(loginPageOpen());
    EXPECT_TRUE(Globe::USER_OBJ.is_null());
}

TEST_F(Login, AFailedRequestSavesNothing) {
    openLogin();
    // Compared as a whole at the end, so any write to the file would show.
    const auto before = accountFile();
    http->on(api::customer_login).fail();
    fillIn(kPhone, "123456");
    h().tap("loginBtn");
    settle();
    EXPECT_EQ(toast(), MySprite::NET_FAIL_TEXT);
    EXPECT_TRUE(loginPageOpen());
    EXPECT_EQ(accountFile(), before);
}

TEST_F(Login, BackReturnsToTheShellLoggedOut) {
    openLogin();
    back();
    passTransition();
    EXPECT_TRUE(shellOnView());
    EXPECT_FALSE(loginPageOpen());
    EXPECT_TRUE(Globe::USER_OBJ.is_null());
}

TEST_F(Login, RememberedLoginLogsInOnceAtTheNextStart) {
    openLogin();
    fillIn(kPhone, kPassword);
    h().tap("remBtn");
    settle(); // the protected storage answers off the UI thread
    EXPECT_TRUE(h().visible("remMc"));
    EXPECT_NE(accountFile().find("<remember>true</remember>"), std::string::npos);
    http->on(api::customer_login).json(customer(kPhone));
    h().tap("loginBtn");
    settle();
    EXPECT_EQ(toast(), "") << "no success notice with remember on";
    // The storage files the password under the phone number.
    EXPECT_EQ(secrets.get(kPhone), kPassword);
    EXPECT_EQ(accountFile().find(kPassword), std::string::npos) << "the password never enters the file";

    restart();
    // The page logs in by itself as soon as it opens. Holding the answer keeps it on view long
    // enough to read the filled-in fields.
    http->on(api::customer_login).json(customer(kPhone)).hold();
    openLogin();
    EXPECT_EQ(h().text("nameTxt"), kPhone);
    EXPECT_EQ(h().text("codeTxt"), kPassword);
    http->release();
    settle();
    // The count starts anew with the run, so this one request is the automatic login.
    ASSERT_EQ(http->requestsFor(api::customer_login).size(), 1u) << "logs in by itself";
    EXPECT_EQ(http->last(api::customer_login)->var("password"), kPassword);
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(Globe::CUR_ACCOUNT, kPhone);
    passTransition();
    EXPECT_FALSE(loginPageOpen());

    // A second login page of the run fills in the fields and waits.
    openLogin();
    settle();
    EXPECT_EQ(h().text("codeTxt"), kPassword);
    // Still the one request from before: the automatic login is used up for this run, or going
    // back to this page would log in again and again.
    EXPECT_EQ(http->requestsFor(api::customer_login).size(), 1u);
    EXPECT_TRUE(loginPageOpen());
}

TEST_F(Login, TurningRememberOffForgetsThePassword) {
    openLogin();
    fillIn(kPhone, kPassword);
    h().tap("remBtn");
    settle(); // the protected storage answers off the UI thread
    // The tap itself stores the password; no login is needed for it.
    EXPECT_EQ(secrets.get(kPhone), kPassword);
    h().tap("remBtn");
    settle(); // the protected storage answers off the UI thread
    EXPECT_FALSE(h().visible("remMc"));
    EXPECT_NE(accountFile().find("<remember>false</remember>"), std::string::npos);
    // Switching off removes the secret but keeps the number in the file, so the next start fills
    // in one field and waits.
    EXPECT_FALSE(secrets.get(kPhone));

    restart();
    openLogin();
    settle();
    EXPECT_EQ(h().text("nameTxt"), kPhone);
    EXPECT_EQ(h().text("codeTxt"), "");
    EXPECT_TRUE(http->requests().empty());
}

TEST_F(Login, AnotherNumberDropsTheSecretOfTheFirst) {
    openLogin();
    fillIn(kPhone, kPassword);
    h().tap("remBtn");
    settle(); // the protected storage answers off the UI thread
    // The first tap switched remember on for the first number. The second, with the new number in
    // the field, switches it off, and the third switches it on for the new one. The first number's
    // secret must go even though it is no longer typed.
    fillIn("13900000002", "other777");
    h().tap("remBtn");
    settle(); // the protected storage answers off the UI thread
    h().tap("remBtn");
    settle(); // the protected storage answers off the UI thread
    EXPECT_FALSE(secrets.get(kPhone));
    EXPECT_EQ(secrets.get("13900000002"), "other777");
}

TEST_F(Login, AnOldFilesPasswordMovesIntoTheProtectedStorage) {
    // This form of the file carries the password itself. The page logs in with it once, puts it
    // into the protected storage and writes the file without the element.
    writeAccountFile(
        "<?xml version=\"1.0\"?>\n<Date><account>13800138000</account><password>oldpass1</password>"
        "<remember>true</remember></Date>\n");
    http->on(api::customer_login).json(customer(kPhone)).hold();
    openLogin();
    EXPECT_EQ(h().text("codeTxt"), "oldpass1");
    http->release();
    settle();
    ASSERT_TRUE(http->last(api::customer_login));
    EXPECT_EQ(http->last(api::customer_login)->var("password"), "oldpass1");
    EXPECT_EQ(Globe::CUR_ACCOUNT, kPhone);
    // The element has to go, not just its text.
    EXPECT_EQ(accountFile().find("password"), std::string::npos) << accountFile();
    EXPECT_EQ(accountFile().find("oldpass1"), std::string::npos);
    EXPECT_EQ(secrets.get(kPhone), "oldpass1");
}

TEST_F(Login, TheProtectedStorageWinsOverAnOldFilesPassword) {
    // Both places hold a password for the same number. The stored one fills the field, and the
    // file's is dropped rather than copied over it.
    secrets.set(kPhone, "newer999");
    writeAccountFile(
        "<Date><account>13800138000</account><password>oldpass1</password><remember>true</remember></Date>");
    http->on(api::customer_login).hold();
    openLogin();
    EXPECT_EQ(h().text("codeTxt"), "newer999");
    EXPECT_EQ(accountFile().find("oldpass1"), std::string::npos);
}

TEST_F(Login, WithoutAProtectedStorageNothingIsRememberedAndTheNextRunWaits) {
    // With no storage the password has nowhere to go, since the file must not hold it.
    secrets.available = false;
    openLogin();
    fillIn(kPhone, kPassword);
    h().tap("remBtn");
    settle();
    http->on(api::customer_login).json(customer(kPhone));
    h().tap("loginBtn");
    settle();
    // The flag goes back to false along with the password. A true flag without one would make the
    // next start log in with an empty field.
    EXPECT_NE(accountFile().find("<remember>false</remember>"), std::string::npos) << accountFile();
    EXPECT_EQ(accountFile().find(kPassword), std::string::npos) << "never written in the clear";

    restart();
    openLogin();
    settle();
    EXPECT_EQ(h().text("nameTxt"), kPhone);
    EXPECT_EQ(h().text("codeTxt"), "");
    EXPECT_FALSE(h().visible("remMc"));
    EXPECT_EQ(toast(), "") << "no login with an empty password";
    EXPECT_TRUE(http->requestsFor(api::customer_login).empty());
}

TEST_F(Login, AnOldFilesPasswordStaysUntilTheProtectedStorageHoldsIt) {
    secrets.available = false;
    const std::string old =
        "<Date><account>13800138000</account><password>oldpass1</password><remember>true</remember></Date>";
    writeAccountFile(old);
    // The answer is not released, so the file is compared before a finished login could save
    // anything.
    http->on(api::customer_login).hold().json(customer(kPhone));
    openLogin();
    settle();
    EXPECT_EQ(h().text("codeTxt"), "oldpass1") << "the login still works from the old file";
    // Compared character by character: dropping the password here would lose the sole copy.
    EXPECT_EQ(accountFile(), old) << "not dropped while it is stored nowhere else";
}

TEST_F(Login, TheProtectedStorageIsNeverAskedOnTheUiThread) {
    secrets.set(kPhone, kPassword);
    // Empties the record, because the set() above was called from this thread and would count as a
    // breach.
    secrets.takeCallers();
    writeAccountFile("<Date><account>13800138000</account><remember>true</remember></Date>");
    http->on(api::customer_login).json(customer(kPhone));
    openLogin();
    settle(); // looked up, logged in by itself, saved
    // Makes sure that the whole way was gone, lookup, login and saving, before the callers are
    // judged; an empty list would pass the loop unnoticed.
    ASSERT_EQ(http->requestsFor(api::customer_login).size(), 1u);
    const auto callers = secrets.takeCallers();
    ASSERT_FALSE(callers.empty());
    // The tests run the app on their own thread, so this thread's id is the UI thread's.
    for (auto id : callers) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(Login, ADamagedFileIsMadeAnew) {
    // Cut off in the middle, no XML, a wrong root element with a good account inside, and nothing
    // at all. They all count as no file, so not even the readable number is taken over.
    const char* damaged[] = {"<Date><account>1380", "not xml at all", "<Other><account>13800138000</account></Other>",
                             ""};
    for (const char* text : damaged) {
        writeAccountFile(text);
        openLogin();
        EXPECT_EQ(h().text("nameTxt"), "") << text;
        EXPECT_NE(accountFile().find("<account> </account>"), std::string::npos) << text;
        // The file is read when the page opens, so it has to be left before the next text is
        // tried.
        back();
        passTransition();
    }
    EXPECT_TRUE(http->requests().empty());
}

TEST_F(Login, ARememberedLoginFailingACheckIsNotTriedAgain) {
    // Seven digits with a stored password: the automatic login starts and fails at the number's
    // length, before a request.
    secrets.set("1380013", kPassword);
    writeAccountFile("<Date><account>1380013</account><remember>true</remember></Date>");
    openLogin();
    settle();
    EXPECT_EQ(toast(), "\r请输入正确的手机号！");
    // The attempt counts as made although nothing was sent, which is why the second opening below
    // brings no notice.
    EXPECT_FALSE(Globe::first_Bol);
    toastGone();
    back();
    passTransition();
    openLogin();
    EXPECT_EQ(toast(), "");
}

} // namespace

TEST_F(Login, GoingBackWhileTheAnswerIsOnItsWayLogsNobodyIn) {
    openLogin();
    http->on(api::customer_login).hold().json(customer(kPhone));
    fillIn(kPhone, kPassword);
    h().tap("loginBtn");
    back();
    // The good answer arrives after the back key, while the page is leaving. It must set no user
    // and show no toast.
    http->release();
    settle();
    passTransition();
    EXPECT_FALSE(Globe::loggedIn());
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(shellOnView());
    EXPECT_FALSE(loginPageOpen());
}

TEST_F(Login, TheToastStaysClearOfTheInputRowsAndButtonsOfEverySignInPage) {
    // The screens of a 16:9 and of a tall phone.
    for (auto [w, hgt] : {std::pair{640, 1136}, {1080, 2400}}) {
        // An empty opener stays on the login page; the others lead from it to registration and to
        // the password page.
        for (const char* opener : {"", "regBtn", "forgetBtn"}) {
            SCOPED_TRACE(std::to_string(hgt) + " " + opener);
            makeStage(w, hgt);
            openShell();
            openLogin();
            if (*opener) {
                h().tap(opener);
                passTransition();
            }
            MySprite::toast("\r请输入密码！");
            // The toast's background is its full extent, which is more than the area of its text.
            auto box = h().driver().visibleArea(*orvessa::myAtt->myPage->find("bg"));
            ASSERT_TRUE(box);
            std::vector<const display::DisplayObject*> inputs;
            // A std::function, because the lambda calls itself for the children of a sprite.
            std::function<void(const display::DisplayObject&)> walk = [&](const display::DisplayObject& o) {
                auto* field = dynamic_cast<const display::TextField*>(&o);
                // The title bar's two buttons are left out; the toast has to stay clear of the
                // controls of the page's body.
                const bool control = o.name.ends_with("Btn") && o.name != "backBtn" && o.name != "addBtn";
                // Hidden fields and buttons have no visible area and are skipped, so the lookup in
                // the check below has a value for those collected.
                if (((field && field->isInput()) || control) && h().driver().visibleArea(o)) inputs.push_back(&o);
                if (auto* s = dynamic_cast<const display::Sprite*>(&o))
                    for (auto& c : s->children()) walk(*c);
            };
            walk(*AllPages::myAllSp);
            // With nothing found, the loop below would pass without comparing anything.
            EXPECT_GE(inputs.size(), 2u);
            for (auto* in : inputs) EXPECT_FALSE(box->intersects(*h().driver().visibleArea(*in))) << in->debugPath();
            // The rounds share one test, so the stage, the root and the app's global state are
            // taken down here for the next screen size or page to be built anew.
            stage->removeChildren();
            root.reset();
            orvessa::resetAll();
        }
    }
}
