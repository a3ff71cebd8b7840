#pragma once

#include <string>
#include <utility>

#include "display/Event.h"

namespace display {

/// keyboardOpen / keyboardClose on the stage; `height` is in screen pixels (0 when closing or
/// when the platform does not know).
class SoftKeyboardEvent : public Event {
public:
    SoftKeyboardEvent(std::string type, double height) : Event(std::move(type)), height(height) {}
    double height;
};

} // namespace display
