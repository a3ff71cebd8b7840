/*
 * Keeps an ordered list of children and does the work that spans a subtree: attaching and
 * detaching, lookup by name, bounds, hit testing and passing on stage changes. Children are held
 * by shared pointer while parent_ points back without owning, so a change to children_ has to keep
 * the two in step. stageChanged may run listeners that alter the tree, so code that goes on after
 * it works from a copy or looks things up again.
 */
#include "display/Sprite.h"

#include "display/Stage.h"

#include <algorithm>

namespace display {

// Others may still hold a child, so its raw back pointer must not outlive this sprite.
Sprite::~Sprite() {
    for (auto& c : children_) c->parent_ = nullptr;
}

void Sprite::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
    if (!child) throw std::invalid_argument("addChild: null child");
    // Walking up from here catches a child that is this sprite or one of its ancestors before
    // anything is changed.
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (o == child.get())
            throw std::invalid_argument("addChild: '" + child->debugPath() + "' would contain itself");
    if (child->parent_ == this) {
        setChildIndex(child.get(), index);
        return;
    }
    if (child->parent_) child->parent_->removeChild(child.get());
    // Clamped only now, because removal from the old parent may have run listeners that changed
    // this list.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    if (stage()) child->stageChanged(true);
}

bool Sprite::removeChild(DisplayObject* child) {
    int i = childIndex(child);
    if (i < 0) return false;
    removeChildAt(i);
    return true;
}

std::shared_ptr<DisplayObject> Sprite::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    auto child = children_[static_cast<size_t>(index)];
    // Raised while still attached, so listeners can still reach the stage.
    if (stage()) child->stageChanged(false);
    // A listener may have moved the child meanwhile; remove it from wherever it is here.
    int now = childIndex(child.get());
    // When a listener has already moved the child to another parent, it is no longer found here
    // and its new parent_ is left alone.
    if (now >= 0) {
        children_.erase(children_.begin() + now);
        child->parent_ = nullptr;
    }
    return child;
}

void Sprite::removeChildren() {
    while (!children_.empty()) removeChildAt(numChildren() - 1);
}

std::shared_ptr<DisplayObject> Sprite::childAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Sprite::childIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

void Sprite::setChildIndex(DisplayObject* child, int index) {
    int i = childIndex(child);
    if (i < 0) return;
    auto keep = children_[static_cast<size_t>(i)];
    children_.erase(children_.begin() + i);
    // The index counts positions after the removal: moving A to 2 in [A, B, C] gives [B, C, A].
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
}

bool Sprite::contains(const DisplayObject* obj) const {
    for (const DisplayObject* o = obj; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

std::shared_ptr<DisplayObject> Sprite::getChildByName(std::string_view name) const {
    for (auto& c : children_)
        if (c->name == name) return c;
    return nullptr;
}

std::shared_ptr<DisplayObject> Sprite::find(std::string_view path) const {
    const Sprite* at = this;
    std::shared_ptr<DisplayObject> found;
    while (true) {
        size_t dot = path.find('.');
        auto part = path.substr(0, dot);
        if (!at) return nullptr;
        found = at->getChildByName(part);
        if (!found) return nullptr;
        if (dot == std::string_view::npos) return found;
        path.remove_prefix(dot + 1);
        // For "panel.title" this steps into panel; if the part found is not a Sprite, `at` becomes
        // null and the next round returns nullptr.
        at = dynamic_cast<const Sprite*>(found.get());
    }
}

std::optional<Rect> Sprite::localBounds() const {
    std::optional<Rect> out;
    for (auto& c : children_)
        if (c->visible && !c->isMask()) out = unite(out, c->bounds());
    return out;
}

DisplayObject* Sprite::hit(Point p, const Matrix& parentToStage, bool anyPart) {
    if (!visible || isMask()) return nullptr;
    if (mask()) {
        auto r = maskStageRect();
        if (!r || !r->contains(p)) return nullptr;
    }
    Matrix m = parentToStage * localMatrix();
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        // Below a container with mouseChildren off, anyPart stays true, so a nested sprite reports
        // a hit even when it is not mouse-enabled, and the outer container can then claim it.
        DisplayObject* h = (*it)->hit(p, m, anyPart || !mouseChildren);
        if (!h) continue;
        if (mouseChildren) return h;
        // The container takes the hit as a whole; when it is not mouse-enabled the pointer
        // passes through it to whatever lies beneath.
        return (anyPart || mouseEnabled) ? this : nullptr;
    }
    return nullptr;
}

void Sprite::stageChanged(bool added) {
    DisplayObject::stageChanged(added);
    // Copy: listeners may change the child list.
    auto kids = children_;
    // The parent check skips children that a listener detached while the loop was running.
    for (auto& c : kids)
        if (c->parent_ == this) c->stageChanged(added);
}

std::string Sprite::owner() const {
    for (const DisplayObject* o = this; o; o = o->parent()) {
        auto* s = dynamic_cast<const Sprite*>(o);
        if (s && !s->symbol.empty()) return "artwork '" + s->symbol + "'";
    }
    return "'" + debugPath() + "'";
}

std::string Sprite::missingMessage(std::string_view path, const char* expected) const {
    // Name the deepest part of the path that exists and what it holds, so a typo is obvious.
    const Sprite* at = this;
    std::string walked;
    std::string_view rest = path;
    while (true) {
        size_t dot = rest.find('.');
        auto part = rest.substr(0, dot);
        auto next = at->getChildByName(part);
        // For "panel.titel", where panel holds title and close, the walk stops inside panel and
        // the message lists "title, close" as what it has.
        if (!next || dot == std::string_view::npos) break;
        auto* sp = dynamic_cast<const Sprite*>(next.get());
        if (!sp) break;
        walked += (walked.empty() ? "" : ".") + std::string(part);
        at = sp;
        rest.remove_prefix(dot + 1);
    }
    std::string names;
    for (auto& c : at->children_)
        if (!c->name.empty()) names += (names.empty() ? "" : ", ") + c->name;
    return owner() + ": no child '" + std::string(path) + "' (expected " + expected + "); '" +
           (walked.empty() ? std::string("<top>") : walked) + "' has: " + (names.empty() ? "no named children" : names);
}

std::string Sprite::mistypedMessage(std::string_view path, const char* expected, const DisplayObject& found) const {
    return owner() + ": child '" + std::string(path) + "' is a " + found.typeName() + ", expected " + expected;
}

} // namespace display
