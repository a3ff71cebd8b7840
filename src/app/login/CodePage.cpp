#include "app/login/CodePage.h"

#include "app/ScrollArea.h"
#include "app/data/Globe.h"
#include "app/login/Common.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"

namespace app {

CodePage::CodePage(std::string symbol, std::string title) : symbol_(std::move(symbol)), title_(std::move(title)) {}

void CodePage::init() {
    clientBol = false;
    page_ = addChild(artwork::make(symbol_));
    page_->child<display::TextField>("titleBar.titleTxt")->setText(title_);
    page_->child<display::DisplayObject>("titleBar.addBtn")->visible = false;
    backBtn_ = page_->child<display::DisplayObject>("titleBar.backBtn");
    nameTxt_ = page_->child<display::TextField>("nameTxt");
    nameTxt_->setRestrict("0-9");
    nameTxt_->maxChars = 13;
    valueTxt_ = page_->child<display::TextField>("valueTxt");
    valueTxt_->setRestrict("0-9");
    valueTxt_->maxChars = 4;
    code1Txt_ = page_->child<display::TextField>("code1Txt");
    code2Txt_ = page_->child<display::TextField>("code2Txt");
    code1Txt_->setDisplayAsPassword(true);
    code2Txt_->setDisplayAsPassword(true);
    sendBtn_ = page_->child<display::DisplayObject>("sendBtn");
    comBtn_ = page_->child<display::DisplayObject>("comBtn");
    countdown_ = std::make_unique<CodeCountdown>(sendBtn_, page_->child<display::TextField>("sendTxt"));
    hints_.bind(*page_, {"nameTxt", "valueTxt", "code1Txt", "code2Txt"});
    bindMore();

    tapListener_ = listen(display::EventType::tap, [this](display::Event& e) { onTap(e); });
    focusInListener_ = nameTxt_->listen(display::EventType::focusIn, [this](display::Event&) { nameFocus(true); });
    focusOutListener_ = nameTxt_->listen(display::EventType::focusOut, [this](display::Event&) { onNameFocusOut(); });
}

void CodePage::addNext() {
    if (tapListener_) unlisten(tapListener_);
    if (focusInListener_) nameTxt_->unlisten(focusInListener_);
    if (focusOutListener_) nameTxt_->unlisten(focusOutListener_);
    tapListener_ = focusInListener_ = focusOutListener_ = 0;
    if (countdown_) countdown_->reset();
}

void CodePage::onTap(display::Event& e) {
    const auto* t = e.target;
    if (isWithin(t, backBtn_))
        orvessa::pushBackEvent(Globe::BACK_TOUCHED);
    else if (isWithin(t, sendBtn_))
        sendClicked();
    else if (isWithin(t, comBtn_))
        comClicked();
    else
        tapped(t);
}

void CodePage::onNameFocusOut() {
    const auto phone = number();
    if (phone != lastPhone_) {
        // A code sent to an earlier number can no longer be used, and a new one can go at once.
        lastPhone_ = phone;
        valueTxt_->setText("");
        codeAsked_ = false;
        confirmed_ = false;
        countdown_->reset();
        hints_.sync();
    }
    nameFocus(false);
    checkNumber();
}

void CodePage::askNumberExists() {
    const auto asked = number();
    urlLoad(
        api::customer_testPhoneNumIsExist, {{"phoneNum", asked}},
        [this, asked](const Json& answer) {
            if (number() != asked || lastPhone_ != asked) return;
            numberExistsCom(answer);
        },
        false);
}

void CodePage::sendCode(const std::string& textBefore, const std::string& textAfter) {
    codeAsked_ = true;
    // The hole only has to hold four digits: the server replaces them with a code of its own.
    std::string msg = textBefore;
    msg.append(drawCode()).append(textAfter);
    urlLoad(api::customer_sendMessage, {{"phoneNum", number()}, {"msg", std::move(msg)}}, [this](const Json& answer) {
        if (hasLeft()) return;
        if (!rec::ok(answer)) return showCause(answer);
        toast("\r验证码已发送，请注意查收！");
        countdown_->start();
    });
}

void CodePage::showCause(const Json& answer) {
    if (hasLeft()) return;
    const auto cause = rec::text(answer, "cause");
    if (!cause.empty()) toast("\r" + cause);
}

} // namespace app
