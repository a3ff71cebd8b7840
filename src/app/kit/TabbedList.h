#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/kit/ScrollArea.h"
#include "display/Sprite.h"

namespace app {

/// A list with one content container per tab (`info1` … `infoN`), the tab controls named by a
/// prefix and the number, and the highlight `titleBarMask` under the current tab.
class TabbedList {
public:
    /// `page` holds `info1`…, the tab controls and `titleBarMask`; `tabs` is their count.
    TabbedList(const display::Sprite& page, const std::string& controlPrefix, int tabs,
               display::DisplayObjectPtr maskMc);

    ScrollArea& scroll() { return *scroll_; }
    int curPage() const { return curPage_; }
    int tabCount() const { return static_cast<int>(infos_.size()); }
    const display::SpritePtr& info(int n) const { return infos_.at(static_cast<size_t>(n - 1)); }
    /// The tab number of a tapped control (its own or an ancestor's name), or 0.
    int tabOf(const display::DisplayObject* target) const;
    /// Shows tab `n`: the highlight moves under its control, its content is shown at the top.
    void switchTo(int n);

    // A tab's rows are a RowList whose content is `info(n)`: an answer for a tab lands in that
    // tab even after the person moved on to another.
    /// Puts tab `n`'s content at the top of the window.
    void layout(int n);
    /// Tab `n`'s drag bound (barLength1 …).
    double barLength(int n) const;

private:
    std::vector<display::SpritePtr> infos_;
    std::vector<display::DisplayObjectPtr> controls_;
    display::DisplayObjectPtr highlight_;
    std::unique_ptr<ScrollArea> scroll_;
    int curPage_ = 1;
};

} // namespace app
