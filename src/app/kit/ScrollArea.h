#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/EventDispatcher.h"
#include "display/Sprite.h"

namespace app {

/// The one scrolling piece every list and long page uses: content `info` under the window
/// `maskMc`, a drag that follows the finger one to one and may overshoot, and a spring back to
/// the top or the bottom bound on release.
///
///     scroll = std::make_unique<ScrollArea>(page->child<Sprite>("maskMc"), page->child<Sprite>("info"));
///     scroll->setMaskHeight(Globe::SCREEN_HEIGHT - tabBarHeight - scroll->maskTop());
///     for (auto& r : records) scroll->addRow(makeRow(r));
///     scroll->layout();
class ScrollArea {
public:
    ScrollArea(display::DisplayObjectPtr maskMc, display::SpritePtr info);
    ~ScrollArea();
    ScrollArea(const ScrollArea&) = delete;
    ScrollArea& operator=(const ScrollArea&) = delete;

    /// Spring-back time (0.3 s; some pages ask for 0.2 s).
    double springSeconds = 0.3;
    /// Room kept free below the content (the home page leaves the tab bar's height).
    double bottomExtra = 0;
    /// Whether a press on the content may start a drag (a page refuses presses on text fields).
    std::function<bool(const display::Event&)> dragFilter;

    const display::SpritePtr& info() const { return info_; }
    const display::DisplayObjectPtr& maskMc() const { return mask_; }
    /// Switches the content (tabbed lists); the new content is masked and starts listening.
    void setInfo(display::SpritePtr info);

    double maskTop() const;
    double maskHeight() const;
    void setMaskHeight(double h);
    /// The bottom bound: maskMc y + maskMc height − height of info (− bottomExtra).
    double barLength() const { return barLengthOf(*info_); }
    /// The bound `content` would have under this window (a tab that is not shown).
    double barLengthOf(const display::Sprite& content) const;
    /// True when the content fits the window and does not scroll.
    bool fits() const { return barLength() >= maskTop(); }

    /// Places `row` at the current height of the content and adds it.
    void addRow(const display::DisplayObjectPtr& row) { stackRow(*info_, row); }
    /// Places `row` below the last row of `content` (its height, as rows stack from 0) and adds it.
    static void stackRow(display::Sprite& content, const display::DisplayObjectPtr& row);
    /// Removes every row.
    void clearRows();
    /// Puts the content at the top of the window.
    void layout() { layout(*info_); }
    /// Puts `content` at the top of the window: the content on view, or one that takes its place
    /// later (a tab of a TabbedList).
    void layout(display::Sprite& content) const;
    /// After the content changed height: eases it back inside its bounds, if it left them
    /// (content that fits the window goes to its top).
    void settleInside();

    /// Starts a drag as a press on the content would (pages whose whole area drags call this).
    void beginDrag();
    bool dragging() const { return dragging_; }

private:
    void listenInfo();
    void endDrag();
    double pointerY() const;

    display::DisplayObjectPtr mask_;
    display::SpritePtr info_;
    display::Subscription press_;
    display::Subscription move_;
    display::Subscription release_;
    bool dragging_ = false;
    double offset_ = 0;
};

/// True when `target` is `control` or lies inside it (a tap on a button's label names the button).
bool isWithin(const display::DisplayObject* target, const display::DisplayObject* control);
inline bool isWithin(const display::DisplayObject* target, const display::DisplayObjectPtr& control) {
    return isWithin(target, control.get());
}

} // namespace app

// The tabbed list was declared here when pages began to use it; it comes along for them.
#include "app/kit/TabbedList.h"
