#pragma once

#include <memory>

namespace display {
class Sprite;
}
namespace app {
class ScrollArea;
} // namespace app

namespace app::booking {

/// The tab bar's height, 0 before the shell built it.
double tabBarHeight();
/// The scrolling list of a page drawn from a list symbol (children `maskMc` and `info`), its mask
/// ending above the tab bar, which stays in view below it.
std::unique_ptr<ScrollArea> listAboveTabBar(display::Sprite& page);

} // namespace app::booking
