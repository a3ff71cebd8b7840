#pragma once

#include "display/PointerEvent.h"
#include "display/Shape.h"
#include "display/Sprite.h"
#include "display/TextField.h"

#include <functional>
#include <memory>

namespace display {

/// Keys the stage acts on. Tab and BackTab (Shift-Tab) move the keyboard between the controls
/// on view; Enter taps the control the keyboard is on (in a one-line field it moves on).
enum class Key { Backspace, Delete, Left, Right, Home, End, Enter, Tab, BackTab };

/// The root of the display tree, sized in screen pixels. Runners feed it pointer, text and
/// key input; it hit-tests and dispatches:
/// - press / release go to the top-most visible, mouse-enabled object under the pointer (a mask
///   clips hits) and bubble to its ancestors and the stage; with nothing hit the stage is the
///   target, so stage listeners hear every press, move and release exactly once;
/// - tap goes to the target when press and release hit the same object;
/// - move goes, while the pointer is down, to the object under it and bubbles likewise.
/// Pressing an input field focuses it; pressing anything else takes the focus away.
class Stage : public Sprite {
public:
    static constexpr const char* staticTypeName = "Stage";
    const char* typeName() const override { return staticTypeName; }

    Stage(int width, int height);
    ~Stage() override;

    int stageWidth() const { return width_; }
    int stageHeight() const { return height_; }
    /// Raises "resize" when the size changes.
    void resize(int width, int height);

    // Pointer input, stage pixels.
    void pointerDown(double x, double y);
    void pointerMove(double x, double y);
    void pointerUp(double x, double y);
    bool pointerIsDown() const { return down_; }
    Point pointer() const { return pointer_; }
    /// The object a press at (x, y) would target, or nullptr.
    DisplayObject* hitTest(double x, double y);

    // Focus and text input.
    TextField* focus() const { return focus_.lock().get(); }
    /// What the pointer went down on, while it is down (focus changes caused by a press can
    /// tell where the finger went), else nullptr.
    DisplayObject* pressTarget() const { return down_ ? pressTarget_.lock().get() : nullptr; }
    /// Focuses an input field (caret at its end) or, with nullptr, nothing. Raises focusOut on
    /// the old field and focusIn on the new one.
    void setFocus(TextField* field);
    /// Typed, IME-committed or pasted text for the focused field.
    void textInput(std::string_view utf8);
    void keyDown(Key key);

    /// The control the keyboard is on, or nullptr. Controls are the objects a tap at their
    /// centre reaches, in the tree's order: input fields, objects marked `tabEnabled` (a page's
    /// bound controls) and containers that take taps as one (`mouseChildren` false). A frame in
    /// the accent marks it (`keyFocusMark`); a press of the pointer takes it away.
    DisplayObject* keyFocus() const { return keyFocus_.lock().get(); }
    /// Moves the keyboard to the next control on view (the previous with `backwards`), round.
    void focusNext(bool backwards = false);
    /// The controls the keyboard can reach now, in order.
    std::vector<DisplayObject*> keyControls();
    /// Puts the frame on the keyboard's control where it is now: it follows the control as its
    /// content scrolls or its page slides, hides while the control is out of view (off the
    /// stage, clipped away by its masks, hidden, transparent or covered at its centre) and goes with the control when
    /// it leaves the stage. Runners call it before each frame they draw; with no control on the
    /// keyboard, or one that has not moved, it changes nothing.
    void placeKeyFocusMark();

    /// The platform's back key. Calls `onBackKey`, then raises "backKey" on the stage.
    void backKey();
    std::function<void()> onBackKey;

    /// The soft keyboard opened (height in screen pixels) or closed. Raises keyboardOpen /
    /// keyboardClose (SoftKeyboardEvent) on the stage. Runners and tests call this.
    void softKeyboard(bool open, double height = 0);
    bool keyboardOpen() const { return keyboardOpen_; }
    double keyboardHeight() const { return keyboardHeight_; }

    /// Runner hook: the focused field changed (start/stop the platform's text input).
    std::function<void(TextField*)> onFocusChange;

    Matrix stageMatrix() const { return {}; }
    std::optional<Rect> screenRect() const {
        return Rect{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
    }

private:
    DisplayObject* targetAt(double x, double y);
    void dispatchPointer(const char* type, DisplayObject* target, double x, double y);

    int width_;
    int height_;
    bool down_ = false;
    Point pointer_;
    std::weak_ptr<DisplayObject> pressTarget_;
    std::weak_ptr<TextField> focus_;
    std::weak_ptr<DisplayObject> keyFocus_;
    ShapePtr keyFocusMark_;
    void setKeyFocus(DisplayObject* control);
    void markKeyFocus();
    /// The part of the keyboard's control on view, in stage pixels; nothing when none shows.
    std::optional<Rect> keyFocusView();
    bool keyboardOpen_ = false;
    double keyboardHeight_ = 0;
};

using StagePtr = std::shared_ptr<Stage>;

} // namespace display
