/*
 * Turns raw pointer, key, text and keyboard input into events on the display tree. Pointer calls
 * record the position, hit-test from the top child down and dispatch to the object found, or to
 * the stage itself. A press also moves the focus before its event goes out, and the focused field
 * then receives text and keys. The press target and the focused field are held weakly, so neither
 * is kept alive by the stage.
 */
#include "display/Stage.h"
#include "display/PointerEvent.h"
#include "display/SoftKeyboardEvent.h"

namespace display {

Stage::Stage(int width, int height) : width_(width), height_(height) { name = "stage"; }

Stage::~Stage() = default;

void Stage::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    Event e(EventType::resize);
    notify(e);
}

DisplayObject* Stage::hitTest(double x, double y) {
    Point p{x, y};
    Matrix id;
    // Children draw in list order, so walking backwards meets the top-most one first.
    for (auto it = children().rbegin(); it != children().rend(); ++it)
        if (auto* h = (*it)->hit(p, id, false)) return h;
    return nullptr;
}

DisplayObject* Stage::targetAt(double x, double y) {
    auto* h = hitTest(x, y);
    return h ? h : this;
}

void Stage::dispatchPointer(const char* type, DisplayObject* target, double x, double y) {
    PointerEvent e(type, x, y);
    target->dispatchEvent(e);
}

void Stage::pointerDown(double x, double y) {
    pointer_ = {x, y};
    down_ = true;
    auto* target = targetAt(x, y);
    // Holds the target through the calls below, since a focus or press listener may drop the last
    // other reference to it.
    auto keep = target->weak_from_this().lock();
    // Set before setFocus, so a focusOut listener can already ask pressTarget() where the finger
    // went.
    pressTarget_ = keep;
    auto* field = dynamic_cast<TextField*>(target);
    setFocus(field && field->isInput() ? field : nullptr);
    dispatchPointer(EventType::press, target, x, y);
}

void Stage::pointerMove(double x, double y) {
    pointer_ = {x, y};
    if (!down_) return;
    auto* target = targetAt(x, y);
    auto keep = target->weak_from_this().lock();
    dispatchPointer(EventType::move, target, x, y);
}

void Stage::pointerUp(double x, double y) {
    pointer_ = {x, y};
    if (!down_) return;
    // Cleared before dispatch: release and tap listeners see the pointer as up, and pressTarget()
    // returns null to them.
    down_ = false;
    auto* target = targetAt(x, y);
    auto keep = target->weak_from_this().lock();
    auto pressed = pressTarget_.lock();
    pressTarget_.reset();
    dispatchPointer(EventType::release, target, x, y);
    // The tap goes only where the press went too; a release listener may have taken the target
    // off the stage, in which case there is nothing left to tap.
    if (pressed.get() == target && (target == this || target->stage() == this))
        dispatchPointer(EventType::tap, target, x, y);
}

void Stage::setFocus(TextField* field) {
    auto old = focus_.lock();
    if (old.get() == field) return;
    std::shared_ptr<TextField> next;
    if (field) next = std::dynamic_pointer_cast<TextField>(field->shared_from_this());
    // The new focus is in place before focusOut goes out, so listeners that call focus() see the
    // new field, not the old one.
    focus_ = next;
    if (next) next->moveCaret(TextField::CaretMove::End);
    if (old) {
        Event e(EventType::focusOut, true);
        old->dispatchEvent(e);
    }
    // A focusOut listener may have moved the focus again; focusIn is then skipped for the field
    // that lost it.
    if (next && focus_.lock() == next) {
        Event e(EventType::focusIn, true);
        next->dispatchEvent(e);
    }
    if (onFocusChange) onFocusChange(focus());
}

void Stage::textInput(std::string_view text) {
    if (auto f = focus_.lock()) f->insertText(text);
}

void Stage::keyDown(Key key) {
    auto f = focus_.lock();
    if (!f) return;
    switch (key) {
        case Key::Backspace:
            f->deleteBackward();
            break;
        case Key::Delete:
            f->deleteForward();
            break;
        case Key::Left:
            f->moveCaret(TextField::CaretMove::Left);
            break;
        case Key::Right:
            f->moveCaret(TextField::CaretMove::Right);
            break;
        case Key::Home:
            f->moveCaret(TextField::CaretMove::Home);
            break;
        case Key::End:
            f->moveCaret(TextField::CaretMove::End);
            break;
        case Key::Enter:
            // Enter in a single-line field changes nothing.
            if (f->multiline()) f->insertText("\n");
            break;
    }
}

void Stage::backKey() {
    if (onBackKey) onBackKey();
    Event e(EventType::backKey);
    notify(e);
}

void Stage::softKeyboard(bool open, double height) {
    keyboardOpen_ = open;
    keyboardHeight_ = open ? height : 0;
    SoftKeyboardEvent e(open ? EventType::keyboardOpen : EventType::keyboardClose, keyboardHeight_);
    notify(e);
}

} // namespace display
