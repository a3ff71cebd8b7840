#include "app/login/CodePage.h"

#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/login/Common.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "display/Stage.h"

namespace app {

CodePage::CodePage(std::string symbol, std::string title) : symbol_(std::move(symbol)), title_(std::move(title)) {}

void CodePage::init() {
    clientBol = false;
    page_ = addChild(artwork::make(symbol_));
    titleBar_ = TitleBar::bind(*this, *page_, title_);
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

    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    listenOn(*nameTxt_, display::EventType::focusIn, [this](display::Event&) { nameFocus(true); });
    listenOn(*nameTxt_, display::EventType::focusOut, [this](display::Event&) { onNameFocusOut(); });
}

void CodePage::addNext() {
    if (countdown_) countdown_->reset();
}

void CodePage::onTap(display::Event& e) {
    const auto* t = e.target;
    if (hits(t, sendBtn_)) {
        // The number check of the number on view is still on its way: judge by its answer.
        if (numberCheck_.pending())
            sendAfterCheck_ = true;
        else
            sendClicked();
    } else if (hits(t, comBtn_)) {
        comClicked();
    } else if (!isWithin(t, sendBtn_) && !isWithin(t, comBtn_)) {
        tapped(t); // a tap on a control whose write is under way does nothing
    }
}

void CodePage::onNameFocusOut() {
    // The finger went down on the back control: the person is leaving, not done typing.
    if (auto* stage = services().stage; stage && isWithin(stage->pressTarget(), titleBar_.backBtn)) return;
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
    numberCheck_.cancel();
    numberCheck_ = urlLoad(
        api::customer_testPhoneNumIsExist, {{"phoneNum", asked}},
        [this, asked](const Json& answer) {
            const bool send = sendAfterCheck_;
            sendAfterCheck_ = false;
            if (number() != asked || lastPhone_ != asked) return;
            numberExistsCom(answer);
            if (send) sendClicked();
        },
        [this](const UrlFailure&) { sendAfterCheck_ = false; }, {.loading = false});
}

void CodePage::sendCode(std::string (*compose)(std::string_view code)) {
    codeAsked_ = true;
    // The hole only has to hold four digits: the server replaces them with a code of its own.
    std::string msg = compose(drawCode());
    urlLoad(api::customer_sendMessage, {{"phoneNum", number()}, {"msg", std::move(msg)}},
            [this](const Json& answer) {
                if (!rec::ok(answer)) return toastCause(answer);
                toast("\r验证码已发送，请注意查收！");
                countdown_->start();
            },
            {}, {.control = sendBtn_.get()});
}

} // namespace app
