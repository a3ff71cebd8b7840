#pragma once

#include <memory>

namespace app {
class ClientMain;
}

namespace app::booking {

/// The home tab while it is live.
std::shared_ptr<ClientMain> homeTab();
/// True while the home tab shows: booking pages ignore the back key while another tab is current.
bool homeTabShown();
/// Shows or hides the customer shell's tab bar.
void showTabBar(bool show);
/// The tab bar's height, 0 before the shell built it.
double tabBarHeight();

} // namespace app::booking
