#pragma once

#include "app/login/CodePage.h"
#include "app/login/KeyboardShift.h"
#include "display/Clip.h"

namespace app {

/// Registers a new customer under a mobile number proven by an SMS code; then logs in once in
/// the background to learn the new id, adds the welcome coupon and returns to the login page.
class RegView : public CodePage {
public:
    RegView();

    void backClick() override;
    void addNext() override;

    /// "" until a sex is chosen, then "1" (male) or "2" (female).
    const std::string& sex() const { return sex_; }

    void registCom(const Json& answer);
    void loginCom(const Json& answer);
    void couponCom(const Json& answer);

private:
    void bindMore() override;
    void tapped(const display::DisplayObject* target) override;
    void checkNumber() override;
    void numberExistsCom(const Json& answer) override;
    void sendClicked() override;
    void comClicked() override;
    void nameFocus(bool in) override;
    void chooseSex(const std::string& sex);

    display::TextFieldPtr inviteTxt_;
    display::TextFieldPtr cityTxt_;
    display::DisplayObjectPtr sex1Btn_;
    display::DisplayObjectPtr sex2Btn_;
    display::DisplayObjectPtr cityBtn_;
    display::ClipPtr sex1_;
    display::ClipPtr sex2_;
    std::string sex_;
    std::string cityId_;
    KeyboardShift keyboard_;
};

} // namespace app
