#pragma once

#include "app/login/CodePage.h"

namespace app {

/// Sets a new password for a registered number proven by an SMS code. Mode 0 is the forgotten
/// password (from the login page, back to it); mode 1 the change of password by a logged-in
/// customer (from the profile page, back to the customer shell).
class ForgetView : public CodePage {
public:
    explicit ForgetView(unsigned mode);

    unsigned mode() const { return mode_; }

    void backClick() override;

    void forgetCom(const Json& answer);
    void messageCom(const Json& answer);

private:
    void tapped(const display::DisplayObject*) override {}
    void checkNumber() override;
    void numberExistsCom(const Json& answer) override;
    void sendClicked() override;
    void comClicked() override;

    unsigned mode_;
};

} // namespace app
