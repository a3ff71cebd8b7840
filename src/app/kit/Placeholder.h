#pragma once

#include <string>

#include "display/TextField.h"

namespace app {

class MySprite;

/// An input field whose hint is its own text, drawn in the hint colour: focusing the field
/// empties it while it shows the hint, and leaving it empty puts the hint back. A check of what
/// the person wrote asks `blank()`, since the field's text may be the hint. The focus changes
/// are heard for as long as the page is live.
///
///     comment_ = Placeholder::bind(*this, contentTxt, "写点感受吧…");
///     if (comment_.blank()) return toast("\r请填写评论！");
class Placeholder {
public:
    static constexpr display::Color COLOR = 0xFFBBBBBB;

    Placeholder() = default;
    /// Shows `hint` in `field` and keeps it there while the field is empty and not focused.
    static Placeholder bind(MySprite& page, display::TextFieldPtr field, std::string hint);

    /// Sets the field's text as code does, drawn as written text (in the hint colour only when
    /// it is the hint itself).
    void setText(std::string text) const;
    /// True when the field holds nothing the person wrote: it is empty or shows the hint.
    bool blank() const;
    const std::string& hint() const { return hint_; }

private:
    display::TextFieldPtr field_;
    std::string hint_;
    display::Color typed_ = 0xFF333333;
};

} // namespace app
