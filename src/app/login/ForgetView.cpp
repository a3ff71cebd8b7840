/*
 * Resets a password through a chain of requests. The number lookup sets confirmed_, which gates
 * both sending the code and submitting; an accepted submission leads to a notification message,
 * and the answer to that raises the back event. A refused answer ends the chain where it stands.
 * Both modes share all of this and differ in the title and in the page shown on going back.
 */
#include "app/login/ForgetView.h"

#include "app/AllPages.h"
#include "app/data/Globe.h"
#include "app/login/Common.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "wire/SmsTemplates.h"

namespace app {

ForgetView::ForgetView(unsigned mode)
    : CodePage("ChangePasswordPage", mode == 1 ? "修改密码" : "忘记密码"), mode_(mode) {
    name = "ForgetView";
}

void ForgetView::backClick() {
    if (mode_ == 1)
        AllPages::myCView.changeVisible(true);
    else
        AllPages::myLogin.changeVisible(true);
    clearFn();
}

void ForgetView::checkNumber() {
    const auto phone = number();
    if (chars(phone) == 11)
        askNumberExists();
    else if (phone.empty())
        toast("\r请填写手机号！");
    else
        toast("\r请填写正确的手机号！");
}

void ForgetView::numberExistsCom(const Json& answer) {
    // The reverse of registration: "1" means nobody has registered the number.
    confirmed_ = !rec::ok(answer);
    if (!confirmed_) toast("\r手机号尚未注册！");
}

void ForgetView::sendClicked() {
    // confirmed_ turns true only through an answer to the number lookup, so no code goes out
    // before that answer has arrived.
    if (!confirmed_) return toast("\r手机号尚未注册！");
    if (number().empty()) return;
    sendCode(wire::sms::resetCode);
}

void ForgetView::comClicked() {
    // The first failing check decides the single toast: "12345" entered twice is refused for its
    // length, and the comparison of the two fields is not reached.
    const char* refusal = nullptr;
    if (!confirmed_)
        refusal = "\r手机号尚未注册！";
    else if (chars(number()) != 11)
        refusal = "\r请输入正确的手机号！";
    else if (!codeEntered())
        refusal = "\r请输入正确的验证码！";
    else if (code1Txt_->text().empty())
        refusal = "\r请输入密码！";
    else if (chars(code1Txt_->text()) < 6)
        refusal = "\r密码不可以少于6位！";
    else if (code2Txt_->text() != code1Txt_->text())
        refusal = "\r两次输入的密码不一致！";
    if (refusal) return toast(refusal);
    urlLoad(api::customer_forgetPassword,
            {{"phoneNum", number()}, {"newPassword", code2Txt_->text()}, {"code", valueTxt_->text()}},
            &ForgetView::forgetCom, {}, {.control = comBtn_.get()});
}

void ForgetView::forgetCom(const Json& answer) {
    if (!rec::ok(answer)) return toastCause(answer);
    // Requested only once the server has accepted the new password, so a refused change sends no
    // message. The page waits for this second answer before it goes back.
    urlLoad(api::customer_sendMessage, {{"phoneNum", number()}, {"msg", std::string(wire::sms::kPasswordChanged)}},
            &ForgetView::messageCom, {}, {.control = comBtn_.get()});
}

void ForgetView::messageCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    orvessa::pushBackEvent(Globe::BACK_TOUCHED);
}

} // namespace app
