/*
 * Holds a text field's content, format and caret, and edits them either as code does or as a user
 * does. Setters compare first and bump the revision only on a real difference. User edits decode
 * the UTF-8 text to code points, change it at the caret, encode it back, bump the revision and
 * then raise the change event. Typed input first passes the character restriction and length
 * limit, which setText bypasses. Measurements come from the installed measurer, or from a rough
 * estimate when there is none.
 */
#include "display/TextField.h"

#include "display/Backend.h"
#include "display/Stage.h"
#include "display/Utf8.h"

#include <algorithm>
#include <cmath>

namespace display {

// Parses the spec into allow and deny ranges, each "^" flipping which list is filled. "a-z^m"
// allows a to z, then denies m. A leading "^" leaves allowAll_ set, so "^0-9" takes everything but
// digits.
CharRestriction::CharRestriction(std::string_view ranges) {
    auto cps = utf8::decode(ranges);
    if (cps.empty()) return;
    bool denying = false;
    size_t i = 0;
    if (cps[0] == U'^') {
        denying = true;
        i = 1;
    } else {
        allowAll_ = false;
    }
    while (i < cps.size()) {
        char32_t c = cps[i];
        if (c == U'^') {
            denying = !denying;
            ++i;
            continue;
        }
        // Steps onto the escaped character, so it skips the "^" test above and is taken literally.
        // A lone backslash at the end stands for itself.
        if (c == U'\\' && i + 1 < cps.size()) c = cps[++i];
        char32_t hi = c;
        if (i + 2 < cps.size() && cps[i + 1] == U'-') {
            hi = cps[i + 2];
            // The upper end may be escaped too: in "!-\^" the range runs from "!" to "^", and the
            // extra step skips the backslash.
            if (hi == U'\\' && i + 3 < cps.size()) {
                hi = cps[i + 3];
                ++i;
            }
            i += 2;
        }
        // A reversed range such as "9-0" is stored as 0 to 9, because accepts() needs the lower
        // bound first.
        if (hi < c) std::swap(hi, c);
        (denying ? deny_ : allow_).emplace_back(c, hi);
        ++i;
    }
}

// Deny ranges win over allow ranges where the two overlap.
bool CharRestriction::accepts(char32_t c) const {
    auto in = [c](const auto& ranges) {
        return std::any_of(ranges.begin(), ranges.end(), [c](auto& r) { return c >= r.first && c <= r.second; });
    };
    if (!allowAll_ && !in(allow_)) return false;
    return !in(deny_);
}

TextField::TextField(TextKind kind, double boxWidth, double boxHeight)
    : kind_(kind), boxWidth_(boxWidth), boxHeight_(boxHeight) {}

void TextField::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    // The caret counts characters, not bytes, and lands after the last one. Setting an equal text
    // returns earlier and leaves it where it was.
    caret_ = static_cast<int>(utf8::length(text_));
    changed();
}

void TextField::setFormat(TextFormat f) {
    if (f == format_) return;
    format_ = std::move(f);
    changed();
}

// This and the next three setters edit a copy and go through setFormat, so setting the value
// already in force doesn't bump the revision.
void TextField::setColor(Color c) {
    auto f = format_;
    f.color = c;
    setFormat(f);
}
void TextField::setSize(double s) {
    auto f = format_;
    f.size = s;
    setFormat(f);
}
void TextField::setBold(bool b) {
    auto f = format_;
    f.bold = b;
    setFormat(f);
}
void TextField::setAlign(TextAlign a) {
    auto f = format_;
    f.align = a;
    setFormat(f);
}

void TextField::setBoxSize(double w, double h) {
    if (w == boxWidth_ && h == boxHeight_) return;
    boxWidth_ = w;
    boxHeight_ = h;
    changed();
}

void TextField::setRestrict(std::string ranges) {
    // Parsed before the string is moved away. Text already in the field isn't filtered again; only
    // later insertText calls use the new rule.
    restriction_ = CharRestriction(ranges);
    restrictSpec_ = std::move(ranges);
}

void TextField::setDisplayAsPassword(bool on) {
    if (on != password_) {
        password_ = on;
        changed();
    }
}
void TextField::setMultiline(bool on) {
    if (on != multiline_) {
        multiline_ = on;
        changed();
    }
}
void TextField::setWordWrap(bool on) {
    if (on != wordWrap_) {
        wordWrap_ = on;
        changed();
    }
}

namespace {

TextMetrics estimate(const TextField& f) {
    // Without a layout engine: one line per break, CJK a full em wide, Latin about half.
    TextMetrics m;
    auto cps = utf8::decode(f.displayText());
    double line = 0, widest = 0;
    int lines = 1;
    for (char32_t c : cps) {
        if (c == U'\n') {
            ++lines;
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        double w = (c >= 0x2E80 ? 1.0 : 0.55) * f.format().size;
        // Wraps between any two characters, not at words. The line > 0 test keeps a character
        // wider than the box from leaving an empty line before it.
        if (f.wordWrap() && line + w > f.boxWidth() && line > 0) {
            ++lines;
            widest = std::max(widest, line);
            line = 0;
        }
        line += w;
    }
    m.numLines = lines;
    m.width = std::max(widest, line);
    // Leading counts only between lines: two lines at size 20 with leading 4 give 2 * 20 * 1.45 +
    // 4 = 62.
    m.height = lines * f.format().size * 1.45 + (lines - 1) * f.format().leading;
    return m;
}

TextMetrics metricsOf(const TextField& f) {
    if (auto* m = textMeasurer()) return m->measure(f);
    return estimate(f);
}

} // namespace

int TextField::numLines() const { return metricsOf(*this).numLines; }
double TextField::textWidth() const { return metricsOf(*this).width; }
double TextField::textHeight() const { return metricsOf(*this).height; }

std::string TextField::displayText() const {
    if (password_) {
        std::string out;
        // One bullet per character rather than per byte, so the drawn length matches the character
        // count.
        for (size_t i = 0, n = utf8::length(text_); i < n; ++i) out += "\u2022";
        return out;
    }
    std::string out;
    out.reserve(text_.size());
    for (size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\r') {
            out += '\n';
            // Skips the "\n" of a "\r\n" pair, so "a\r\nb" shows one break, not two.
            if (i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
        } else {
            out += text_[i];
        }
    }
    return out;
}

// Filters the input character by character, then inserts the survivors in one go, so a paste
// raises a single change event.
bool TextField::insertText(std::string_view input) {
    auto cur = utf8::decode(text_);
    auto add = utf8::decode(input);
    std::u32string accepted;
    for (size_t i = 0; i < add.size(); ++i) {
        char32_t c = add[i];
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i + 1 < add.size() && add[i + 1] == U'\n') ++i;
            // A single-line field takes no line breaks; pasted lines run together.
            if (!multiline_) continue;
            // Breaks are stored as "\r" whichever form came in, and it is the "\r" that the
            // restriction below checks.
            c = U'\r';
        } else if (c < 0x20 || c == 0x7F) {
            continue;
        }
        if (!restriction_.accepts(c)) continue;
        // Counts the existing text plus what was accepted so far, and drops the rest: with
        // maxChars 3 and "12" in the field, typing "345" gives "123".
        if (maxChars > 0 && static_cast<int>(cur.size() + accepted.size()) >= maxChars) break;
        accepted.push_back(c);
    }
    if (accepted.empty()) return false;
    int at = std::clamp(caret_, 0, static_cast<int>(cur.size()));
    cur.insert(static_cast<size_t>(at), accepted);
    text_ = utf8::encode(cur);
    caret_ = at + static_cast<int>(accepted.size());
    // Text, caret and revision are all up to date before listeners run, so a change listener can
    // read or edit the field.
    changed();
    raiseChange();
    return true;
}

bool TextField::deleteBackward() {
    auto cur = utf8::decode(text_);
    int at = std::clamp(caret_, 0, static_cast<int>(cur.size()));
    if (at == 0) return false;
    // Removes one whole code point, however many bytes it took in UTF-8.
    cur.erase(static_cast<size_t>(at - 1), 1);
    text_ = utf8::encode(cur);
    caret_ = at - 1;
    changed();
    raiseChange();
    return true;
}

bool TextField::deleteForward() {
    auto cur = utf8::decode(text_);
    int at = std::clamp(caret_, 0, static_cast<int>(cur.size()));
    if (at >= static_cast<int>(cur.size())) return false;
    cur.erase(static_cast<size_t>(at), 1);
    text_ = utf8::encode(cur);
    // The caret stays put, as the following text moves up to it.
    caret_ = at;
    changed();
    raiseChange();
    return true;
}

bool TextField::eraseByUser() {
    if (text_.empty()) return false;
    text_.clear();
    caret_ = 0;
    changed();
    raiseChange();
    return true;
}

void TextField::moveCaret(CaretMove m) {
    int len = static_cast<int>(utf8::length(text_));
    int before = caret_;
    switch (m) {
        case CaretMove::Left:
            caret_ = std::max(0, caret_ - 1);
            break;
        case CaretMove::Right:
            caret_ = std::min(len, caret_ + 1);
            break;
        case CaretMove::Home:
            caret_ = 0;
            break;
        case CaretMove::End:
            caret_ = len;
            break;
    }
    // A caret move bumps the revision although the text is the same; Left at 0 or Right at the end
    // doesn't.
    if (caret_ != before) changed();
}

void TextField::setCaret(int pos) {
    int c = std::clamp(pos, 0, static_cast<int>(utf8::length(text_)));
    if (c != caret_) {
        caret_ = c;
        changed();
    }
}

// False for a field that isn't on a stage.
bool TextField::hasFocus() const {
    auto* s = stage();
    return s && s->focus() == this;
}

std::optional<Rect> TextField::localBounds() const { return Rect{0, 0, boxWidth_, boxHeight_}; }

bool TextField::hitSelf(Point p) const { return Rect{0, 0, boxWidth_, boxHeight_}.contains(p); }

void TextField::stageChanged(bool added) {
    // A field leaving the stage gives up the focus first, so the stage never types into a
    // field nobody sees.
    if (!added && hasFocus()) stage()->setFocus(nullptr);
    DisplayObject::stageChanged(added);
}

void TextField::raiseChange() {
    Event e(EventType::change, true);
    dispatchEvent(e);
}

} // namespace display
