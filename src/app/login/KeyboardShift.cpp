/*
 * Shifts the application when the stage reports a keyboard opening and puts it back when the
 * keyboard closes. The two subscriptions double as the attached state: attach does nothing while
 * the opening one is active, and destruction detaches if either is.
 */
#include "app/login/KeyboardShift.h"
#include "display/SoftKeyboardEvent.h"

#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/orvessa.h"
#include "display/Event.h"
#include "display/Stage.h"
#include "display/TextField.h"

namespace app {

KeyboardShift::~KeyboardShift() {
    if (open_.active() || close_.active()) detach();
}

void KeyboardShift::attach() {
    auto* stage = services().stage;
    if (Globe::IOS || !stage || open_.active()) return;
    open_ = stage->listen(display::EventType::keyboardOpen, [](display::Event& e) {
        auto* k = dynamic_cast<display::SoftKeyboardEvent*>(&e);
        // An event of another type counts as no shift, which returns the application to its place.
        const double shift = k ? shiftFor(k->height) : 0;
        if (shift < 0)
            orvessa::changeY(shift);
        else
            orvessa::changeY();
    });
    close_ = stage->listen(display::EventType::keyboardClose, [](display::Event&) { orvessa::changeY(); });
}

void KeyboardShift::detach() {
    // Read before the subscriptions are dropped, as afterwards both would look inactive and the
    // shift would stay.
    const bool attached = open_.active() || close_.active();
    open_.reset();
    close_.reset();
    if (attached) reset();
}

void KeyboardShift::reset() {
    if (orvessa::root()) orvessa::changeY();
}

double KeyboardShift::shiftFor(double keyboardHeight) {
    auto* stage = services().stage;
    auto* field = stage ? stage->focus() : nullptr;
    if (!field) return 0;
    const double parentY = field->parent() ? field->parent()->y : 0;
    // With scale 2, screen height 1136, a field at y 700 of height 60, a container at 0 and a
    // keyboard of 600 pixels: -300 + 376 - 200 = -124, returned as -248 screen pixels.
    const double room = -(keyboardHeight / Globe::SCALE_NUM) +
                        (static_cast<double>(Globe::SCREEN_HEIGHT) - field->y - field->height() - parentY) - 200;
    return room < 0 ? room * Globe::SCALE_NUM : 0;
}

} // namespace app
