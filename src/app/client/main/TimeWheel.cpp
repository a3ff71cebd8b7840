/*
 * Runs a wheel of labelled rows drawn as two stacks, black and green, that move together so their
 * rows stay level. build fills the stacks and must come before attach, which listens on them. A
 * press starts a drag, follow moves the stacks and works out index_, and release snaps to a row
 * and calls onRelease_. Dragging and resting share one relation: row i is at rest when y is REST_Y
 * - ROW_HEIGHT * i.
 */
#include "app/client/main/TimeWheel.h"

#include <algorithm>
#include <cmath>

#include "app/Services.h"
#include "app/kit/MySprite.h"
#include "artwork/Artwork.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "display/Tween.h"

namespace app {

using display::Tweener;

void TimeWheel::build(display::SpritePtr black, display::SpritePtr green, const std::vector<std::string>& labels,
                      const std::vector<std::string>& codes, int index) {
    black_ = std::move(black);
    green_ = std::move(green);
    labels_ = labels;
    codes_ = codes;
    // Missing codes become empty strings and surplus ones are dropped, so codes_[i] exists for
    // every label.
    codes_.resize(labels_.size());
    first_ = 0;
    for (auto* stack : {black_.get(), green_.get()}) {
        stack->removeChildren();
        for (size_t i = 0; i < labels_.size(); ++i) {
            auto row = artwork::make("ProSelTimeBar");
            row->name = "row" + std::to_string(i);
            row->y = FIRST_ROW_Y + ROW_HEIGHT * static_cast<double>(i);
            row->child<display::TextField>("txt")->setText(labels_[i]);
            row->child<display::TextField>("codeTxt")->setText(codes_[i]);
            row->child<display::TextField>("parTxt")->setText(std::to_string(i));
            stack->addChild(row);
        }
    }
    // The green stack differs only in its text colour.
    for (auto& row : green_->children())
        std::static_pointer_cast<display::Sprite>(row)->child<display::TextField>("txt")->setColor(0xFF0ABB64);
    // An index outside the rows goes to the nearest end, and to 0 when there are no labels. Zero
    // seconds puts the stacks in place without a tween.
    rest(std::clamp(index, 0, std::max(rows() - 1, 0)), 0);
}

void TimeWheel::attach(MySprite& page, std::function<void()> onRelease) {
    onRelease_ = std::move(onRelease);
    for (auto* stack : {black_.get(), green_.get()})
        page.listenOn(*stack, display::EventType::press, [this](display::Event&) { press(); });
}

double TimeWheel::y() const { return black_ ? black_->y : 0; }

double TimeWheel::pointerY() const {
    auto* parent = black_->parent();
    return parent ? parent->mouseY() : 0;
}

void TimeWheel::press() {
    auto* stage = services().stage;
    // A second press during a drag would add listeners and change the offset. With no rows, the
    // clamp in follow would get an upper bound of -1.
    if (!stage || dragging_ || rows() == 0) return;
    // A snap still running would pull the stacks against the pointer.
    Tweener::stop(black_.get());
    Tweener::stop(green_.get());
    dragging_ = true;
    // Keeping the distance between stack and pointer stops the wheel from jumping when the drag
    // begins.
    offset_ = black_->y - pointerY();
    // Listening on the stage lets the drag go on when the pointer leaves the stacks.
    move_ = stage->listen(display::EventType::move, [this](display::Event&) { follow(); });
    release_ = stage->listen(display::EventType::release, [this](display::Event&) { release(); });
}

void TimeWheel::follow() {
    const double y = pointerY() + offset_;
    black_->y = green_->y = y;
    // Inverts the rest position and rounds to the nearest row: pulled up 1.6 row heights from row
    // 2, the wheel is at 3.6 and takes row 4.
    index_ = std::clamp(static_cast<int>(std::lround((REST_Y - y) / ROW_HEIGHT)), 0, rows() - 1);
}

// After a press without a move index_ is unchanged, so the wheel returns to its row, and
// onRelease_ still runs.
void TimeWheel::release() {
    dragging_ = false;
    move_.reset();
    release_.reset();
    // Above the first row it may rest on, or below the last, it snaps to that end.
    rest(std::clamp(index_, first_, rows() - 1), SNAP_SECONDS);
    if (onRelease_) onRelease_();
}

// Rows before n are hidden but keep their place, so no position shifts. With n = 3 a wheel at row
// 1 moves to row 3 without calling onRelease_, and one at row 5 stays.
void TimeWheel::setFirst(int n) {
    first_ = std::clamp(n, 0, std::max(rows() - 1, 0));
    for (auto* stack : {black_.get(), green_.get()})
        for (int i = 0; i < stack->numChildren(); ++i) stack->childAt(i)->visible = i >= first_;
    if (index_ < first_) rest(first_, MOVE_SECONDS);
}

void TimeWheel::rest(int i, double seconds) {
    // The index changes at once, so during the tween it already names the row the stacks are
    // heading for.
    index_ = i;
    const double y = REST_Y - ROW_HEIGHT * i;
    for (auto* stack : {black_.get(), green_.get()}) {
        if (seconds <= 0) {
            Tweener::stop(stack);
            stack->y = y;
        } else {
            Tweener::to(stack, seconds, {.y = y}, display::Ease::cubicOut);
        }
    }
}

} // namespace app
