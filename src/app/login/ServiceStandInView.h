#pragma once

#include "app/MySprite.h"

namespace app {

/// Where a technician lands after logging in until the technician workspace exists: a plain
/// page titled "工作台" that greets the technician by name. Like the workspace it lies over the
/// hidden customer shell and ignores the back key.
class ServiceStandInView : public MySprite {
public:
    ServiceStandInView();
    void init() override;
};

} // namespace app
