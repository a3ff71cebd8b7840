#pragma once

#include <memory>
#include <string>

#include "app/kit/MySprite.h"
#include "display/Sprite.h"
#include "display/TextField.h"

namespace app {

class Smain;

/// The technician's home: his name and photo, where the phone is (reported to the server), a
/// busy badge while an order is under way, and the entries to his current order, orders,
/// income and settings. The root of the workspace's stack: the back key does nothing here.
class ServiceMainView : public MySprite {
public:
    ServiceMainView();

    void init() override;
    void clearFnOver() override { removeSelf(); }
    void backClick() override {}

    /// Starts a location fix: its completion shows the address, reports the position and
    /// checks for an order under way. Fixes may overlap; the last answer decides the badge.
    void locate();

private:
    void located(const std::string& technicianId, const Json& where);
    void checkBusy(const std::string& technicianId);
    void open(void (Smain::*add)());

    display::SpritePtr page_;
    display::TextFieldPtr addressTxt_;
    display::DisplayObjectPtr busyMc_;
    display::SpritePtr headMc_;
};

} // namespace app
