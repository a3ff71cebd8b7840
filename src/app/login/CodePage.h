#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/kit/MySprite.h"
#include "app/kit/TitleBar.h"
#include "app/login/InputHints.h"
#include "app/login/VerifyCode.h"
#include "display/TextField.h"

namespace app {

/// What registration and the password reset share: a number proven by a four-digit code that
/// the server draws and texts to it (the server checks the typed code), the number check when
/// the number field loses focus, the resend countdown, and the new password typed twice.
///
/// Artwork children: titleBar (titleTxt, backBtn, addBtn), nameTxt, valueTxt, sendBtn, sendTxt,
/// code1Txt, code2Txt, comBtn; hints named after their fields (nameHint, ...).
class CodePage : public MySprite {
public:
    void init() override;
    void addNext() override;
    void clearFnOver() override { removeSelf(); }

    /// Whether a code was asked for the number on view, so a typed code can be sent.
    bool codeAsked() const { return codeAsked_; }
    bool numberConfirmed() const { return confirmed_; }

protected:
    CodePage(std::string symbol, std::string title);

    /// Binds the page's own controls; the artwork is on the page already.
    virtual void bindMore() {}
    /// A tap that is none of the shared controls.
    virtual void tapped(const display::DisplayObject* target) = 0;
    /// The number field lost focus (after a change of number was dealt with).
    virtual void checkNumber() = 0;
    /// The answer of customer_testPhoneNumIsExist for the number on view.
    virtual void numberExistsCom(const Json& answer) = 0;
    virtual void sendClicked() = 0;
    virtual void comClicked() = 0;
    /// The number field gained or lost the focus.
    virtual void nameFocus(bool /*in*/) {}

    std::string number() const { return nameTxt_->text(); }
    /// Asks whether the number is registered, without the loading cover. An answer that
    /// arrives after the number changed again is dropped: it speaks of another number.
    void askNumberExists();
    /// Asks the server to text a code in `textBefore` + code + `textAfter`; the server puts its
    /// own code in the hole. On "1" the countdown starts; a refusal shows the server's cause and
    /// keeps the code sent before, which the server still accepts.
    void sendCode(std::string (*compose)(std::string_view code));
    /// A code was asked for this number and four digits are typed; only the server can tell
    /// whether they are the right ones.
    /// Shows the cause of a refused answer (a wrong or spent code, a resend too soon), if any.
    bool codeEntered() const { return codeAsked_ && valueTxt_->text().size() == 4; }

    display::SpritePtr page_;
    display::TextFieldPtr nameTxt_;
    display::TextFieldPtr valueTxt_;
    display::TextFieldPtr code1Txt_;
    display::TextFieldPtr code2Txt_;
    display::DisplayObjectPtr sendBtn_;
    display::DisplayObjectPtr comBtn_;
    bool codeAsked_ = false;
    bool confirmed_ = false;
    InputHints hints_;

private:
    void onTap(display::Event& e);
    void onNameFocusOut();

    TitleBar titleBar_;
    std::string symbol_;
    std::string title_;
    std::unique_ptr<CodeCountdown> countdown_;
    std::optional<std::string> lastPhone_;
    RequestHandle numberCheck_;
    bool sendAfterCheck_ = false;
};

} // namespace app
