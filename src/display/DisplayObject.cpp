/*
 * Implements what all nodes of the display tree share: coordinates, masks, event delivery and hit
 * testing. Positions are worked out on demand by walking up the parent pointers, so nothing has to
 * be refreshed when a node moves. Masks keep a count of the objects using them, and hit uses that
 * count to pass over them.
 */
#include "display/DisplayObject.h"

#include "display/Sprite.h"
#include "display/Stage.h"

#include <vector>

namespace display {

DisplayObject::~DisplayObject() {
    // mask_ still owns the mask at this point, so its count can be lowered; otherwise it would
    // stay a mask with no user.
    if (mask_) --mask_->maskUsers_;
}

Stage* DisplayObject::stage() const {
    const DisplayObject* top = this;
    while (top->parent_) top = top->parent_;
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(top));
}

void DisplayObject::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

std::optional<Rect> DisplayObject::bounds() const {
    auto b = localBounds();
    if (!b) return std::nullopt;
    return localMatrix().mapRect(*b);
}

double DisplayObject::width() const {
    auto b = bounds();
    return b ? b->width : 0;
}

double DisplayObject::height() const {
    auto b = bounds();
    return b ? b->height : 0;
}

void DisplayObject::setWidth(double w) {
    auto b = localBounds();
    // An object with no extent keeps its scale, which avoids a division by zero. With an own width
    // of 200, setWidth(140) gives a scale of 0.7.
    if (b && b->width > 0) scaleX = w / b->width;
}

void DisplayObject::setHeight(double h) {
    auto b = localBounds();
    if (b && b->height > 0) scaleY = h / b->height;
}

Matrix DisplayObject::globalMatrix() const {
    // The stage is the root of stage space; anything above it does not exist.
    Matrix m;
    // Each ancestor is multiplied on the left, so the innermost transform applies first: x = 10
    // inside a parent at 100 with scale 2 lands at 120.
    for (const DisplayObject* o = this; o && !dynamic_cast<const Stage*>(o); o = o->parent_) m = o->localMatrix() * m;
    return m;
}

double DisplayObject::mouseX() const {
    auto* s = stage();
    return s ? globalToLocal(s->pointer()).x : 0;
}

double DisplayObject::mouseY() const {
    auto* s = stage();
    return s ? globalToLocal(s->pointer()).y : 0;
}

std::optional<Rect> DisplayObject::stageBounds() const {
    auto b = localBounds();
    if (!b) return std::nullopt;
    return globalMatrix().mapRect(*b);
}

void DisplayObject::setMask(std::shared_ptr<DisplayObject> mask) {
    if (mask.get() == this) throw std::invalid_argument("an object cannot mask itself");
    // A count and not a flag, because one object can mask several others. Lowering the old before
    // raising the new leaves it unchanged when the same mask is set again.
    if (mask_) --mask_->maskUsers_;
    mask_ = std::move(mask);
    if (mask_) ++mask_->maskUsers_;
}

std::optional<Rect> DisplayObject::maskStageRect() const {
    if (!mask_) return std::nullopt;
    auto b = mask_->localBounds();
    // A mask without extent gives an empty rectangle, since nullopt means that there is no mask.
    if (!b) return Rect{};
    Matrix parentM = mask_->parent_ ? mask_->parent_->globalMatrix() : (parent_ ? parent_->globalMatrix() : Matrix{});
    return (parentM * mask_->localMatrix()).mapRect(*b);
}

bool DisplayObject::visibleInTree() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->visible) return false;
    return true;
}

void DisplayObject::dispatchEvent(Event& e) {
    e.target = this;
    // The path is fixed before the first listener runs, so listeners that move or remove nodes do
    // not change who receives the event.
    std::vector<std::shared_ptr<DisplayObject>> path;
    if (auto self = weak_from_this().lock()) path.push_back(self);
    if (e.bubbles)
        for (DisplayObject* p = parent_; p; p = p->parent_)
            if (auto sp = p->weak_from_this().lock()) path.push_back(sp);
    if (path.empty()) { // not owned by a shared_ptr: deliver to itself only
        e.currentTarget = this;
        notify(e);
        return;
    }
    for (auto& obj : path) {
        e.currentTarget = obj.get();
        obj->notify(e);
        // Checked after notify, so stopping keeps the event from the ancestors still to come.
        if (e.propagationStopped()) break;
    }
    e.currentTarget = nullptr;
}

std::string DisplayObject::debugPath() const {
    std::vector<std::string> parts;
    for (const DisplayObject* o = this; o; o = o->parent_)
        parts.push_back(o->name.empty() ? std::string("<") + o->typeName() + ">" : o->name);
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '.';
        out += *it;
    }
    return out;
}

DisplayObject* DisplayObject::hit(Point p, const Matrix& parentToStage, bool anyPart) {
    if (!visible || isMask()) return nullptr;
    if (mask_) {
        // The mask rectangle is in stage pixels and is compared with p directly; only the test of
        // the object's own content needs p in its own space.
        auto r = maskStageRect();
        if (!r || !r->contains(p)) return nullptr;
    }
    Matrix m = parentToStage * localMatrix();
    if (!hitSelf(m.inverted().apply(p))) return nullptr;
    return (anyPart || mouseEnabled) ? this : nullptr;
}

void DisplayObject::stageChanged(bool added) {
    Event e(added ? EventType::addedToStage : EventType::removedFromStage);
    dispatchEvent(e);
}

} // namespace display
