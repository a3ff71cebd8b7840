#pragma once

#include <optional>
#include <string>

#include "app/kit/MySprite.h"
#include "app/login/InputHints.h"
#include "display/TextField.h"

namespace app {

/// The one login page of both roles. Remembers the last number and, when asked, the password
/// (in the protected storage), and logs in by itself once per run with a remembered login. A
/// customer returns to the customer shell; a technician goes on to the technician workspace.
class LoginView : public MySprite {
public:
    LoginView();

    void init() override;
    void backClick() override;
    void clearFnOver() override { removeSelf(); }

    /// The answer of customer_login.action.
    void loginCom(const Json& answer);
    /// The remembered password, looked up off the UI thread (nothing when none is stored).
    void rememberedPasswordCom(const std::optional<std::string>& password);

private:
    void onTap(display::Event& e);
    void login();
    void save();
    bool remembering() const { return remMc_->visible; }

    display::SpritePtr page_;
    display::TextFieldPtr nameTxt_;
    display::TextFieldPtr codeTxt_;
    display::DisplayObjectPtr remMc_;
    display::DisplayObjectPtr remBtn_;
    display::DisplayObjectPtr loginBtn_;
    display::DisplayObjectPtr forgetBtn_;
    display::DisplayObjectPtr regBtn_;
    InputHints hints_;
};

} // namespace app
