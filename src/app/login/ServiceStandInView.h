#pragma once

#include "app/kit/MySprite.h"

namespace app {

/// Where a technician lands after logging in until the technician workspace exists: a plain
/// page titled "工作台" that greets the technician by name. Like the workspace it lies over the
/// hidden customer shell. Back and "退出登录" both log the technician out and bring the
/// customer shell back, so a technician login is never a dead end.
class ServiceStandInView : public MySprite {
public:
    ServiceStandInView();
    void init() override;
    void backClick() override { logout(); }
    void clearFnOver() override { removeSelf(); }

    /// Forgets the technician and returns to the customer shell.
    void logout();
};

} // namespace app
