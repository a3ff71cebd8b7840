#pragma once

#include "display/DisplayObject.h"
#include "display/Shape.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace display {

enum class TextKind { Label, Dynamic, Input };
enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextFormat {
    std::string font = "Noto Sans CJK SC";
    double size = 28; ///< design units
    Color color = 0xFF333333;
    bool bold = false;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Top;
    double leading = 0; ///< extra space between lines, design units
    bool operator==(const TextFormat&) const = default;
};

/// Which characters an input field accepts, written as ranges and single characters:
/// "0-9", "a-z A-Z 0-9 ." (the blank is a character too). A leading "^" accepts everything
/// except what follows; "\\" escapes "-", "^" or "\\". Empty accepts everything.
class CharRestriction {
public:
    CharRestriction() = default;
    explicit CharRestriction(std::string_view ranges);
    bool accepts(char32_t c) const;
    bool empty() const { return allowAll_ && deny_.empty(); }

private:
    bool allowAll_ = true;
    std::vector<std::pair<char32_t, char32_t>> allow_;
    std::vector<std::pair<char32_t, char32_t>> deny_;
};

/// A text box: a label (static), dynamic text (set by code) or an input field (edited by the
/// user through the stage). Text set by code is shown as is; "\r" and "\n" both break lines.
/// Typed and pasted text passes `restrict` and `maxChars` (counted in characters).
///
///     auto f = std::make_shared<display::TextField>(display::TextKind::Input, 400, 88);
///     f->setRestrict("0-9");
///     f->maxChars = 13;
class TextField : public DisplayObject {
public:
    static constexpr const char* staticTypeName = "TextField";
    const char* typeName() const override { return staticTypeName; }

    explicit TextField(TextKind kind = TextKind::Dynamic, double boxWidth = 200, double boxHeight = 40);

    TextKind kind() const { return kind_; }
    void setKind(TextKind k) { kind_ = k; }
    bool isInput() const { return kind_ == TextKind::Input; }

    const std::string& text() const { return text_; }
    /// Sets the text as code does: no restriction, no length limit, no "change" event.
    void setText(std::string text);
    void appendText(std::string_view more) { setText(text_ + std::string(more)); }

    const TextFormat& format() const { return format_; }
    void setFormat(TextFormat f);
    void setColor(Color c);
    void setSize(double size);
    void setBold(bool bold);
    void setAlign(TextAlign a);

    double boxWidth() const { return boxWidth_; }
    double boxHeight() const { return boxHeight_; }
    void setBoxSize(double w, double h);

    void setRestrict(std::string ranges);
    const std::string& restrict() const { return restrictSpec_; }
    /// 0 = no limit.
    int maxChars = 0;
    bool displayAsPassword() const { return password_; }
    void setDisplayAsPassword(bool on);
    bool multiline() const { return multiline_; }
    void setMultiline(bool on);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);

    /// Line count and text extent from the real layout (Pango through the renderer).
    int numLines() const;
    double textWidth() const;
    double textHeight() const;

    /// What is drawn: bullets for a password, line breaks normalised to "\n".
    std::string displayText() const;
    /// Bumped by every change that alters the drawn text; renderers re-lay out on change.
    std::uint64_t revision() const { return revision_; }

    // --- editing as the user does (the stage calls these for the focused field) ---
    /// Inserts at the caret what passes the filters; raises "change" when something went in.
    /// Returns whether the text changed.
    bool insertText(std::string_view utf8);
    bool deleteBackward();
    bool deleteForward();
    /// Empties the field as a user would (raises "change" when it held text).
    bool eraseByUser();
    enum class CaretMove { Left, Right, Home, End };
    void moveCaret(CaretMove m);
    /// Caret position in characters, 0..length.
    int caret() const { return caret_; }
    void setCaret(int pos);
    bool hasFocus() const;

    std::optional<Rect> localBounds() const override;

protected:
    bool hitSelf(Point p) const override;
    void stageChanged(bool added) override;

private:
    void changed() { ++revision_; }
    void raiseChange();

    TextKind kind_;
    std::string text_;
    TextFormat format_;
    double boxWidth_;
    double boxHeight_;
    std::string restrictSpec_;
    CharRestriction restriction_;
    bool password_ = false;
    bool multiline_ = false;
    bool wordWrap_ = false;
    int caret_ = 0;
    std::uint64_t revision_ = 1;
};

using TextFieldPtr = std::shared_ptr<TextField>;

} // namespace display
