#include "display/Stage.h"

#include <algorithm>
#include <functional>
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
    setKeyFocus(nullptr);
    auto* target = targetAt(x, y);
    auto keep = target->weak_from_this().lock();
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
    if (key == Key::Tab || key == Key::BackTab) return focusNext(key == Key::BackTab);
    if (key == Key::Enter) {
        auto control = keyFocus_.lock();
        auto* field = dynamic_cast<TextField*>(control.get());
        if (control && !field) {
            // A tap at the centre of what shows of it, as a finger would give it; the keyboard
            // stays on it. A control out of view is not tapped: the tap would land on another.
            auto view = keyFocusView();
            if (!view) return;
            const double cx = view->x + view->width / 2, cy = view->y + view->height / 2;
            pointerDown(cx, cy);
            pointerUp(cx, cy);
            if (control->stage() == this && control->visibleInTree()) setKeyFocus(control.get());
            return;
        }
        // A one-line field moves on, as Tab does.
        if (field && !field->multiline()) return focusNext(false);
    }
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
            if (f->multiline()) f->insertText("\n");
            break;
        case Key::Tab:
        case Key::BackTab:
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

namespace {

bool isControl(const DisplayObject& o) {
    if (o.tabEnabled) return true;
    if (auto* field = dynamic_cast<const TextField*>(&o)) return field->isInput();
    auto* sprite = dynamic_cast<const Sprite*>(&o);
    return sprite && !sprite->mouseChildren && sprite->numChildren() > 0;
}

bool within(const DisplayObject* o, const DisplayObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

} // namespace

std::vector<DisplayObject*> Stage::keyControls() {
    std::vector<DisplayObject*> out;
    std::function<void(DisplayObject&)> walk = [&](DisplayObject& o) {
        if (!o.visible || o.alpha <= 0 || !o.mouseEnabled || &o == keyFocusMark_.get()) return;
        if (isControl(o)) {
            // Reachable: a tap at its centre lands on it (not on what covers it), on the stage.
            if (auto box = o.stageBounds(); box && !box->isEmpty()) {
                const double cx = box->x + box->width / 2, cy = box->y + box->height / 2;
                if (cx >= 0 && cy >= 0 && cx < width_ && cy < height_ && within(hitTest(cx, cy), &o)) out.push_back(&o);
            }
            // A control's own parts are not controls of their own.
            return;
        }
        if (auto* sprite = dynamic_cast<Sprite*>(&o); sprite && sprite->mouseChildren)
            for (const auto& child : sprite->children()) walk(*child);
    };
    for (const auto& child : children()) walk(*child);
    return out;
}

void Stage::focusNext(bool backwards) {
    auto controls = keyControls();
    if (controls.empty()) return setKeyFocus(nullptr);
    auto current = std::find(controls.begin(), controls.end(), keyFocus());
    DisplayObject* next = nullptr;
    if (current == controls.end())
        next = backwards ? controls.back() : controls.front();
    else if (backwards)
        next = current == controls.begin() ? controls.back() : *(current - 1);
    else
        next = current + 1 == controls.end() ? controls.front() : *(current + 1);
    setKeyFocus(next);
}

void Stage::setKeyFocus(DisplayObject* control) {
    keyFocus_ = control ? control->weak_from_this() : std::weak_ptr<DisplayObject>();
    auto* field = dynamic_cast<TextField*>(control);
    if (control) setFocus(field && field->isInput() ? field : nullptr);
    markKeyFocus();
}

std::optional<Rect> Stage::keyFocusView() {
    auto control = keyFocus_.lock();
    if (!control || control->stage() != this) return std::nullopt;
    auto box = control->stageBounds();
    if (!box) return std::nullopt;
    // What of it shows: on the stage, inside every mask above it, nothing on the way hidden.
    Rect view = box->intersected(Rect{0, 0, double(width_), double(height_)});
    for (const DisplayObject* o = control.get(); o && !view.isEmpty(); o = o->parent()) {
        if (!o->visible || o->alpha <= 0) return std::nullopt;
        if (auto mask = o->maskStageRect()) view = view.intersected(*mask);
    }
    if (view.isEmpty()) return std::nullopt;
    // Under a page or sheet that came over it, it is out of view as well.
    if (!within(hitTest(view.x + view.width / 2, view.y + view.height / 2), control.get())) return std::nullopt;
    return view;
}

void Stage::placeKeyFocusMark() {
    // Nothing on the keyboard and no frame showing, the usual case: nothing to look at.
    if (keyFocus_.expired() && !(keyFocusMark_ && keyFocusMark_->visible)) return;
    markKeyFocus();
}

void Stage::markKeyFocus() {
    auto view = keyFocusView();
    if (!view) {
        // A control taken off the stage (its page left) loses the keyboard; one scrolled out of
        // view or hidden under another page keeps it and is framed again when it shows.
        if (auto control = keyFocus_.lock(); !control || control->stage() != this) keyFocus_.reset();
        if (keyFocusMark_) keyFocusMark_->visible = false;
        return;
    }
    if (!keyFocusMark_) {
        keyFocusMark_ = std::make_shared<Shape>();
        keyFocusMark_->name = "keyFocusMark";
        keyFocusMark_->mouseEnabled = false;
    }
    if (keyFocusMark_->parent() != this || children().back() != keyFocusMark_) addChild(keyFocusMark_);
    // The app's accent, just outside the part of the control on view.
    const Rect box{view->x - 3, view->y - 3, view->width + 6, view->height + 6};
    keyFocusMark_->visible = true;
    if (keyFocusMark_->items.size() == 1) {
        const auto& b = keyFocusMark_->items.front().box;
        // Unmoved: the frame is left as it is, so a still screen stays unchanged for the runner.
        if (b.x == box.x && b.y == box.y && b.width == box.width && b.height == box.height) return;
    }
    ShapeItem frame;
    frame.kind = ShapeItem::Kind::Rect;
    frame.box = box;
    frame.radius = 6;
    frame.stroke = 0xFF0ABB64;
    frame.strokeWidth = 3;
    keyFocusMark_->items = {frame};
    keyFocusMark_->x = 0;
    keyFocusMark_->y = 0;
}

} // namespace display
