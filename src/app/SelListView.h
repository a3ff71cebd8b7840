#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ScrollArea.h"
#include "display/Sprite.h"

namespace app {

/// The picker: a list of labelled rows over the pages. It does not act on taps itself: the page
/// that opened it listens to taps on it, reads the tapped row's `idTxt` and `txt`, and hides it.
class SelListView : public display::Sprite {
public:
    SelListView();

    display::SpritePtr myPage;

    /// Adds one row per label (label, id as text, tag, index from 0) below any rows present.
    void showList(const std::vector<std::string>& labels, const std::vector<std::string>& ids, int tag);
    /// Showing makes it visible; hiding also empties it.
    void changeVisible(bool show = false);

    /// The row a tap landed on, or nullptr.
    display::SpritePtr rowOf(const display::DisplayObject* target) const;
    bool isBack(const display::DisplayObject* target) const { return isWithin(target, selBack_); }
    ScrollArea& scroll() { return *scroll_; }

private:
    display::SpritePtr info_;
    display::DisplayObjectPtr selBack_;
    std::unique_ptr<ScrollArea> scroll_;
};

} // namespace app
