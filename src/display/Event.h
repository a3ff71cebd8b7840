#pragma once

#include "display/Geometry.h"

#include <string>

namespace display {

class DisplayObject;

/// The event types the display layer raises. Apps raise their own named events with any other
/// type string (`root->dispatchEvent(Event("backTouched"))`).
namespace EventType {
inline constexpr const char* press = "press";     ///< pointer went down (bubbles)
inline constexpr const char* move = "move";       ///< pointer moved while down (bubbles)
inline constexpr const char* release = "release"; ///< pointer went up (bubbles)
inline constexpr const char* tap = "tap";         ///< press and release on the same target (bubbles)
inline constexpr const char* addedToStage = "addedToStage";
inline constexpr const char* removedFromStage = "removedFromStage";
inline constexpr const char* focusIn = "focusIn";             ///< on an input field (bubbles)
inline constexpr const char* focusOut = "focusOut";           ///< on an input field (bubbles)
inline constexpr const char* change = "change";               ///< the user edited an input field (bubbles)
inline constexpr const char* keyboardOpen = "keyboardOpen";   ///< on the stage: SoftKeyboardEvent
inline constexpr const char* keyboardClose = "keyboardClose"; ///< on the stage: SoftKeyboardEvent
inline constexpr const char* backKey = "backKey";             ///< on the stage, after Stage::onBackKey
inline constexpr const char* resize = "resize";               ///< on the stage
} // namespace EventType

/// An event. Subclass it for events that carry a value:
///
///     struct BalanceEvent : display::Event { double amount; ... };
///     root->dispatchEvent(ev);  // listeners downcast with dynamic_cast
class Event {
public:
    explicit Event(std::string type, bool bubbles = false) : type(std::move(type)), bubbles(bubbles) {}
    virtual ~Event() = default;

    std::string type;
    bool bubbles = false;
    /// The object the event was raised on; set by DisplayObject::dispatchEvent.
    DisplayObject* target = nullptr;
    /// The object whose listener is running now (the target or an ancestor while bubbling).
    DisplayObject* currentTarget = nullptr;

    /// Stops bubbling after the current object's listeners have run.
    void stopPropagation() { stopped_ = true; }
    bool propagationStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

} // namespace display
