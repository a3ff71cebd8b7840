/*
 * Registers a customer in a chain of four requests: the number lookup, the registration, a login
 * that only yields the customer id, and the coupon that needs this id. Each answer starts the next
 * step, and the last raises the back event. The lookup's result in confirmed_ gates both the code
 * and the registration. Sex, city and invitation code are gathered here, while the fields shared
 * with the password reset come from CodePage. The keyboard listener lives from bindMore to
 * addNext.
 */
#include "app/login/RegView.h"

#include "app/AllPages.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/SelListView.h"
#include "app/login/Common.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "wire/SmsTemplates.h"

namespace app {

RegView::RegView() : CodePage("RegPage", "注册") { name = "RegView"; }

void RegView::bindMore() {
    inviteTxt_ = page_->child<display::TextField>("inviteTxt");
    cityTxt_ = page_->child<display::TextField>("cityTxt");
    sex1Btn_ = page_->child<display::DisplayObject>("sex1Btn");
    sex2Btn_ = page_->child<display::DisplayObject>("sex2Btn");
    cityBtn_ = page_->child<display::DisplayObject>("cityBtn");
    sex1_ = page_->child<display::Clip>("sex1");
    sex2_ = page_->child<display::Clip>("sex2");
    // Frame 1 is the unchosen look and frame 2 the chosen one. Both start unchosen, matching the
    // empty sex_ that comClicked refuses.
    sex1_->gotoAndStop(1);
    sex2_->gotoAndStop(1);
    codeAsked_ = false;
    hints_.bind(*page_, {"inviteTxt", "cityTxt"});
    keyboard_.attach();
}

void RegView::addNext() {
    CodePage::addNext();
    // From here on the keyboard no longer moves the application, and a shift still in force is
    // undone.
    keyboard_.detach();
}

void RegView::backClick() {
    AllPages::myLogin.changeVisible(true);
    clearFn();
}

void RegView::nameFocus(bool in) {
    // Leaving the field puts the application back without waiting for the keyboard's closing
    // event.
    if (!in) KeyboardShift::reset();
}

void RegView::tapped(const display::DisplayObject* t) {
    if (isWithin(t, sex1Btn_))
        chooseSex("1");
    else if (isWithin(t, sex2Btn_))
        chooseSex("2");
    else if (isWithin(t, cityBtn_))
        SelListView::choose(*this, Globe::CITY_ARR, Globe::CITY_ID_ARR, 1, [this](const SelListView::Pick& pick) {
            cityId_ = pick.id;
            cityTxt_->setText(pick.label);
            // The city name was set by code rather than typed, so its hint is brought up to date
            // here.
            hints_.sync();
        });
}

// Sets both marks on each call, so they exclude each other: "2" puts sex1_ on frame 1 and sex2_ on
// frame 2.
void RegView::chooseSex(const std::string& sex) {
    sex_ = sex;
    sex1_->gotoAndStop(sex == "1" ? 2 : 1);
    sex2_->gotoAndStop(sex == "2" ? 2 : 1);
}

// An empty field passes without a toast or a request; sendClicked and comClicked refuse it later,
// as its length is not 11.
void RegView::checkNumber() {
    const auto phone = number();
    if (chars(phone) == 11)
        askNumberExists();
    else if (!phone.empty())
        toast("\r请填写正确的手机号！");
}

void RegView::numberExistsCom(const Json& answer) {
    // "1": nobody has registered the number yet.
    confirmed_ = rec::ok(answer);
    if (!confirmed_) toast("\r手机号已被注册！");
}

void RegView::sendClicked() {
    // Length comes first because confirmed_ is also false when no lookup was made; a short number
    // would otherwise be reported as already registered.
    if (chars(number()) != 11) return toast("\r请填写正确的手机号！");
    if (!confirmed_) return toast("\r手机号已被注册！");
    sendCode(wire::sms::registrationCode);
}

void RegView::comClicked() {
    // The picked city only shows its name; registration always files the new customer here.
    cityId_ = "sh";
    // The first failure wins. An empty password needs no check of its own, since its length 0 is
    // below 6, and the code comes last, after all the other entries are in order.
    const char* refusal = nullptr;
    if (chars(number()) != 11)
        refusal = "\r请填写正确的手机号！";
    else if (!confirmed_)
        refusal = "\r手机号已被注册！";
    else if (sex_.empty())
        refusal = "\r请选择性别！";
    else if (chars(code1Txt_->text()) < 6)
        refusal = "\r密码不可以少于6位！";
    else if (code2Txt_->text() != code1Txt_->text())
        refusal = "\r两次输入的密码不一致！";
    else if (!codeEntered())
        refusal = "\r验证码不正确！";
    if (refusal) return toast(refusal);
    urlLoad(api::customer_regist,
            {{"phoneNum", number()},
             {"password", code1Txt_->text()},
             {"sex", sex_},
             {"cityId", cityId_},
             {"invitedCode", inviteTxt_->text()},
             {"code", valueTxt_->text()}},
            &RegView::registCom, {}, {.control = comBtn_.get()});
}

void RegView::registCom(const Json& answer) {
    if (!rec::ok(answer)) return toastCause(answer);
    toast("\r注册成功！");
    // Reuses the number and password still in the fields, so the page has to stay open until this
    // chain ends.
    urlLoad(api::customer_login, {{"phoneNum", number()}, {"password", code1Txt_->text()}}, &RegView::loginCom, {},
            {.control = comBtn_.get()});
}

void RegView::loginCom(const Json& answer) {
    // The account exists by now, so a failure here or in the coupon step shows no toast; the page
    // just does not go back by itself.
    if (!rec::ok(answer)) return;
    // The id is all that is taken from this login; no user is stored in Globe, so the customer
    // still has to log in on the login page.
    const auto customer = rec::Customer::parse(rec::at(answer, "customer"));
    urlLoad(api::customer_addCoupons, {{"id", customer.id}, {"couponsCode", Globe::WELCOME_COUPON_CODE}},
            &RegView::couponCom, {}, {.control = comBtn_.get()});
}

void RegView::couponCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    orvessa::pushBackEvent(Globe::BACK_TOUCHED);
}

} // namespace app
