#pragma once

#include <string>

#include "display/EventLoop.h"
#include "display/Sprite.h"
#include "display/TextField.h"

namespace app {

/// The toast: a short notice over every page. A text shown while another is up is dropped, not
/// queued; it hides by itself after 1000 ms (unless asked not to) or at once on a tap.
class AttView : public display::Sprite {
public:
    static constexpr std::int64_t HIDE_MS = 1000;
    /// The notice box's height, and the highest it may stand (design units): below the sign-in
    /// pages' rows and buttons, which end at 898.
    static constexpr double HEIGHT = 150;
    static constexpr double TOP_MIN = 904;

    AttView();
    ~AttView() override;

    display::SpritePtr myPage;

    void showAtt(const std::string& text, bool autoHide = true);
    /// Hiding also cancels the pending hide.
    void changeVisible(bool show = false);
    /// The text on view ("" while hidden).
    std::string text() const;

private:
    display::TextFieldPtr conTxt_;
    std::string text_;
    display::TimerId hideTimer_ = 0;
};

} // namespace app
