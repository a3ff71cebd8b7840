#pragma once

#include <string>

#include "SignInFixture.h"
#include "app/manager/Api.h"

namespace apptest {

/// What the registration and the password-reset tests share: a code page on view, its number
/// typed and checked, a code asked for, the code and the new password typed.
class CodePageFixture : public SignInFixture {
protected:
    /// Types `phone` and leaves the field; the number check answers `message`.
    void enterNumberAnswered(const std::string& phone, const std::string& message) {
        http->on(app::api::customer_testPhoneNumIsExist).json({{"message", message}});
        h().erase("nameTxt");
        h().type("nameTxt", phone);
        leaveFields();
    }
    /// Taps sendBtn; the server accepts the text or refuses it with `cause`.
    void askCode(bool accepted = true, const std::string& cause = {}) {
        if (accepted)
            http->on(app::api::customer_sendMessage).json(ok());
        else
            http->on(app::api::customer_sendMessage).json(refused(cause));
        h().tap("sendBtn");
        settle();
    }
    /// Types the code (replacing what is there) and the new password twice.
    void typeCodeAndPasswords(const std::string& code, const std::string& pass1, const std::string& pass2) {
        h().type("code1Txt", pass1);
        h().type("code2Txt", pass2);
        h().erase("valueTxt");
        h().type("valueTxt", code);
        leaveFields();
    }
};

} // namespace apptest
