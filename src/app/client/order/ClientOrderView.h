#pragma once

#include "app/MySprite.h"

namespace app {

/// The customer's orders in five tabs by state; the first page of the orders tab, alive for the
/// whole run. Filled at login, emptied at logout, reloaded on "orderRefresh".
class ClientOrderView : public MySprite {
public:
    ClientOrderView();
    ~ClientOrderView() override;

    void init() override;

    /// Reloads the current tab from scratch (login, "orderRefresh").
    void refreshAll();
    /// Empties every tab (logout); the current tab stays.
    void clearnAll();
};

} // namespace app
