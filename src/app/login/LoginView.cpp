/*
 * Logs a customer or a technician in with a number and a password. Opening the page fills in the
 * saved number and, if the login was remembered, starts a password lookup whose answer may trigger
 * the login by itself. Typed and remembered entries go through the same checks and the same
 * request. The answer's type then decides which session data is set and which page comes next. The
 * visibility of remMc_ is the remember flag itself, so whatever shows or hides it also changes
 * what is saved.
 */
#include "app/login/LoginView.h"

#include "app/AllPages.h"
#include "app/client/Cmain.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/login/AccountFile.h"
#include "app/login/Common.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"

namespace app {

LoginView::LoginView() { name = "LoginView"; }

void LoginView::init() {
    clientBol = false;
    page_ = addChild(artwork::make("LoginPage"));
    TitleBar::bind(*this, *page_, "登录");
    nameTxt_ = page_->child<display::TextField>("nameTxt");
    nameTxt_->setRestrict("0-9");
    nameTxt_->maxChars = 13;
    codeTxt_ = page_->child<display::TextField>("codeTxt");
    codeTxt_->setDisplayAsPassword(true);
    remMc_ = page_->child<display::DisplayObject>("remMc");
    remMc_->visible = false;
    remBtn_ = page_->child<display::DisplayObject>("remBtn");
    loginBtn_ = page_->child<display::DisplayObject>("loginBtn");
    forgetBtn_ = page_->child<display::DisplayObject>("forgetBtn");
    regBtn_ = page_->child<display::DisplayObject>("regBtn");
    hints_.bind(*page_, {"nameTxt", "codeTxt"});

    // Taps here are not filtered for drags: the page does not scroll.
    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });

    const auto saved = AccountFile::read();
    nameTxt_->setText(saved.account);
    hints_.sync();
    // Without a remembered login only the number is filled in, and the page waits for the person.
    if (!saved.remember) return;
    remMc_->visible = true;
    // The lookup can finish after the page has gone, so the callback holds it weakly and also
    // drops the result if the page has already left.
    std::weak_ptr<MySprite> weak = self();
    AccountFile::rememberedPassword(saved.account, [weak, old = saved.oldPassword](std::optional<std::string> found) {
        auto p = std::static_pointer_cast<LoginView>(weak.lock());
        if (!p || p->hasLeft()) return;
        // A password found in the storage wins; otherwise the one read along with the account data
        // is used, which may be absent too.
        p->rememberedPasswordCom(found ? found : old);
    });
}

void LoginView::rememberedPasswordCom(const std::optional<std::string>& password) {
    // Typing began meanwhile: the person's own entry stands.
    if (!codeTxt_->text().empty()) return;
    // An absent password becomes empty text, which the check below treats as nothing remembered.
    codeTxt_->setText(password.value_or(""));
    hints_.sync();
    if (codeTxt_->text().empty()) {
        // Nothing to log in with: the login is not remembered after all.
        remMc_->visible = false;
        return;
    }
    if (Globe::first_Bol) {
        // Cleared before the login starts, so a login page opened later in the same run fills in
        // the password but waits for a tap.
        Globe::first_Bol = false;
        login();
    }
}

// The first matching button takes the tap. The ways to the reset and registration pages do not
// clear this page, because those pages show it again through AllPages::myLogin on the way back.
void LoginView::onTap(display::Event& e) {
    const auto* t = e.target;
    if (isWithin(t, forgetBtn_)) {
        changeVisible();
        AllPages::addChage(0);
    } else if (isWithin(t, regBtn_)) {
        changeVisible();
        if (auto* host = AllPages::host()) host->addReg();
    } else if (isWithin(t, remBtn_)) {
        remMc_->visible = !remMc_->visible;
        // Saved at once, so the choice holds even if no login follows.
        save();
    } else if (hits(t, loginBtn_)) {
        login();
    }
}

// Refuses with one toast at the first failed check. The field accepts up to 13 digits, so a number
// of 12 passes the input limit and is stopped here by the demand for exactly 11.
void LoginView::login() {
    const auto& phone = nameTxt_->text();
    const auto& password = codeTxt_->text();
    const char* refusal = nullptr;
    if (phone.empty())
        refusal = "\r请输入手机号！";
    else if (chars(phone) != 11)
        refusal = "\r请输入正确的手机号！";
    else if (password.empty())
        refusal = "\r请输入密码！";
    else if (chars(password) < 6)
        refusal = "\r请输入正确的密码！";
    if (refusal) {
        toast(refusal);
        return;
    }
    urlLoad(api::customer_login, {{"phoneNum", phone}, {"password", password}}, &LoginView::loginCom, {},
            {.control = loginBtn_.get()});
}

void LoginView::save() { AccountFile::save(nameTxt_->text(), remembering(), codeTxt_->text()); }

void LoginView::loginCom(const Json& answer) {
    save();
    if (!rec::ok(answer)) return toastCause(answer);
    // With the flag set the login succeeds without a toast, which also keeps the automatic login
    // quiet.
    if (!remembering()) toast("\r登录成功！");
    const auto type = rec::text(answer, "type");
    // Only a customer login keeps the number and password in Globe; a technician login sets just
    // the user and the type. A type other than these two leaves the page open.
    if (type == "customer") {
        Globe::CUR_ACCOUNT = nameTxt_->text();
        Globe::CUR_PASSWORD = codeTxt_->text();
        // The user data is in place before the shell's loginFn and the events below run, so their
        // handlers can read it.
        Globe::USER_OBJ = rec::at(answer, "customer");
        Globe::USER_TYPE = type;
        AllPages::myCView.changeVisible(true);
        // The shell is held weakly and may be of another type, so loginFn runs only if a Cmain is
        // really there.
        if (auto shell = std::dynamic_pointer_cast<Cmain>(AllPages::myCView.lock())) shell->loginFn();
        orvessa::pushBackEvent(Globe::LOGIN_COM);
        orvessa::pushBackEvent(Globe::SESSION_START);
        clearFn();
    } else if (type == "technician") {
        Globe::USER_OBJ = rec::at(answer, "technician");
        Globe::USER_TYPE = type;
        orvessa::pushBackEvent(Globe::SESSION_START);
        if (auto* host = AllPages::host()) host->addSView();
        outNum = 2;
        clearFn();
    }
}

void LoginView::backClick() {
    AllPages::myCView.changeVisible(true);
    clearFn();
}

} // namespace app
