#pragma once

#include "app/kit/MySprite.h"
#include "display/Sprite.h"

namespace app {

class Smain;

/// The technician's settings: his service area and working hours, and the way to his ratings,
/// projects and clients.
class ServiceSettingView : public MySprite {
public:
    ServiceSettingView();
    void init() override;
    void clearFnOver() override { removeSelf(); }

private:
    void open(void (Smain::*add)());
    display::SpritePtr page_;
};

} // namespace app
