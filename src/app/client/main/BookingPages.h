#pragma once

#include <memory>

namespace display {
class Sprite;
}
namespace app {
class ClientMain;
class ScrollArea;
} // namespace app

namespace app::booking {

/// The home tab while it is live.
std::shared_ptr<ClientMain> homeTab();
/// True while the home tab shows: booking pages ignore the back key while another tab is current.
bool homeTabShown();
/// Shows or hides the customer shell's tab bar.
void showTabBar(bool show);
/// The tab bar's height, 0 before the shell built it.
double tabBarHeight();
/// The scrolling list of a page drawn from a list symbol (children `maskMc` and `info`), its mask
/// ending above the tab bar, which stays in view below it.
std::unique_ptr<ScrollArea> listAboveTabBar(display::Sprite& page);

} // namespace app::booking
