#pragma once

#include <string>

#include "display/Sprite.h"
#include "display/TextField.h"

namespace app {

/// The confirmation dialog: a question with a cancel and a confirm control that answer through
/// the root events "twoAttCan" and "twoAttCom". Cancel closes it; after confirm the page that
/// asked closes it once it has acted.
class AttTwoBtnView : public display::Sprite {
public:
    AttTwoBtnView();

    display::SpritePtr myPage;

    void showAtt(const std::string& question, const std::string& cancelLabel, const std::string& confirmLabel);
    void changeVisible(bool show = false) { visible = show; }

private:
    display::TextFieldPtr titleTxt_, canTxt_, comTxt_;
};

} // namespace app
