#pragma once

#include "display/EventDispatcher.h"

namespace app {

/// Moves the whole application up while the soft keyboard would cover the focused field, on
/// platforms that report a keyboard (not on iOS, which scrolls by itself). The shift, in design
/// units: -(keyboard height / scale) + (screen height - field y - field height - y of the
/// field's container) - 200; only a negative shift moves anything.
class KeyboardShift {
public:
    KeyboardShift() = default;
    ~KeyboardShift();
    KeyboardShift(const KeyboardShift&) = delete;
    KeyboardShift& operator=(const KeyboardShift&) = delete;

    /// Starts listening to the stage's keyboard events (does nothing on iOS).
    void attach();
    /// Stops listening and puts the application back in place.
    void detach();
    /// Puts the application back at 0 (the field lost its focus).
    static void reset();
    /// The shift for a keyboard of `keyboardHeight` screen pixels over the focused field, in
    /// screen pixels (0 when nothing has to move).
    static double shiftFor(double keyboardHeight);

private:
    display::Subscription open_;
    display::Subscription close_;
};

} // namespace app
