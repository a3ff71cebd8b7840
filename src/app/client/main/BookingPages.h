#pragma once

#include <memory>

namespace display {
class DisplayObject;
class Sprite;
} // namespace display
namespace app {
class ScrollArea;
} // namespace app

namespace app::booking {

/// The tab bar's height, 0 before the shell built it.
double tabBarHeight();
/// The scrolling list of a page drawn from a list symbol (children `maskMc` and `info`), its mask
/// ending above the tab bar, which stays in view below it.
std::unique_ptr<ScrollArea> listAboveTabBar(display::Sprite& page);
/// The same with `button` standing `gap` above the tab bar and the list's window ending `gap`
/// above the button (a page whose action stays in view below its content).
std::unique_ptr<ScrollArea> listAboveButton(display::Sprite& page, display::DisplayObject& button, double gap);

} // namespace app::booking
