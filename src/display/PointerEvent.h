#pragma once

#include <string>
#include <utility>

#include "display/Event.h"
#include "display/Geometry.h"

namespace display {

/// press / move / release / tap. Positions are in stage pixels; use
/// `obj->globalToLocal(e.stagePos())` or `obj->mouseX()` for design units.
class PointerEvent : public Event {
public:
    PointerEvent(std::string type, double stageX, double stageY)
        : Event(std::move(type), true), stageX(stageX), stageY(stageY) {}
    double stageX;
    double stageY;
    Point stagePos() const { return {stageX, stageY}; }
};

} // namespace display
