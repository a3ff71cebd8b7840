#pragma once

#include "display/PointerEvent.h"
#include "display/Sprite.h"
#include "display/TextField.h"

#include <functional>
#include <memory>

namespace display {

enum class Key { Backspace, Delete, Left, Right, Home, End, Enter };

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
    bool keyboardOpen_ = false;
    double keyboardHeight_ = 0;
};

using StagePtr = std::shared_ptr<Stage>;

} // namespace display
