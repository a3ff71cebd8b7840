#pragma once

#include "app/client/ClientTab.h"

namespace app {

/// Tab 4, settings.
class ClientSetting : public ClientTab {
public:
    ClientSetting() { name = "mySetting"; }
    void init() override;

    /// Opens the feedback page over the settings page.
    bool addFeedBack();
};

} // namespace app
