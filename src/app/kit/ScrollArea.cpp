/*
 * Scrolls content by changing its y under a fixed window. A press that passes `dragFilter` reaches
 * `beginDrag`, which follows the pointer through stage listeners until release; the release ends
 * the drag and springs the content back if it overshot. Content taller than the window rests
 * between `barLength()`, its lowest y, and `maskTop()`, its highest.
 */
#include "app/kit/ScrollArea.h"

#include <algorithm>

#include "app/Services.h"
#include "display/Stage.h"
#include "display/Tween.h"

namespace app {

using display::Tweener;

bool isWithin(const display::DisplayObject* target, const display::DisplayObject* control) {
    if (!control) return false;
    for (auto* t = target; t; t = t->parent())
        if (t == control) return true;
    return false;
}

ScrollArea::ScrollArea(display::DisplayObjectPtr maskMc, display::SpritePtr info)
    : mask_(std::move(maskMc)), info_(std::move(info)) {
    listenInfo();
}

ScrollArea::~ScrollArea() { endDrag(); }

void ScrollArea::setInfo(display::SpritePtr info) {
    endDrag();
    // Dropped here because `listenInfo` returns early on null content, which would leave the old
    // content's press connected.
    press_.reset();
    info_ = std::move(info);
    listenInfo();
}

void ScrollArea::listenInfo() {
    if (!info_) return;
    if (info_->mask() != mask_) info_->setMask(mask_);
    press_ = info_->listen(display::EventType::press, [this](display::Event& e) {
        if (dragFilter && !dragFilter(e)) return;
        beginDrag();
    });
}

double ScrollArea::maskTop() const { return mask_->y; }
double ScrollArea::maskHeight() const { return mask_->height(); }
void ScrollArea::setMaskHeight(double h) { mask_->setHeight(h); }

double ScrollArea::barLengthOf(const display::Sprite& content) const {
    // A window at 100, 600 high, with content of 1000 gives -300, so y runs from -300 to 100.
    // Content of 400 gives 300, which is not below 100, so it fits.
    return maskTop() + maskHeight() - content.height() - bottomExtra;
}

void ScrollArea::stackRow(display::Sprite& content, const display::DisplayObjectPtr& row) {
    // The content holds only its rows, stacked from 0, so its height is the last row's bottom;
    // reading that instead of measuring every row keeps a long list linear to build.
    double y = 0;
    if (content.numChildren() > 0) {
        const auto last = content.childAt(content.numChildren() - 1);
        const auto b = last->bounds();
        y = b ? b->bottom() : last->y;
    }
    row->y = y;
    content.addChild(row);
}

void ScrollArea::clearRows() { info_->removeChildren(); }

void ScrollArea::layout(display::Sprite& content) const {
    // A spring back still running would move the content away from the top again.
    Tweener::stop(&content);
    content.y = maskTop();
}

void ScrollArea::settleInside() {
    const double top = maskTop();
    // For content that fits, `barLength()` can lie below the top on screen; the minimum keeps the
    // clamp's bounds in order and sends such content to the top.
    const double bottom = std::min(top, barLength());
    const double y = std::clamp(info_->y, bottom, top);
    if (y != info_->y) Tweener::to(info_.get(), springSeconds, {.y = y}, display::Ease::cubicOut);
}

double ScrollArea::pointerY() const {
    auto* parent = info_->parent();
    return parent ? parent->mouseY() : info_->y;
}

void ScrollArea::beginDrag() {
    auto* st = services().stage;
    if (!st || dragging_ || fits()) return;
    // A press during the spring back catches the content where it is.
    Tweener::stop(info_.get());
    dragging_ = true;
    // The grip is kept as a difference: content at 100 and pointer at 250 give -150, so a pointer
    // at 230 puts the content at 80 without a jump.
    offset_ = info_->y - pointerY();
    move_ = st->listen(display::EventType::move, [this](display::Event&) { info_->y = pointerY() + offset_; });
    release_ = st->listen(display::EventType::release, [this](display::Event&) {
        endDrag();
        const double top = maskTop();
        const double bottom = barLength();
        if (info_->y > top)
            Tweener::to(info_.get(), springSeconds, {.y = top});
        else if (info_->y < bottom)
            Tweener::to(info_.get(), springSeconds, {.y = bottom});
    });
}

void ScrollArea::endDrag() {
    move_.reset();
    release_.reset();
    dragging_ = false;
}

} // namespace app
