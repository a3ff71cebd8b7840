/*
 * Turns each refusal kind into a fixed word; the strings are literals, so callers may keep the
 * pointer.
 */
#include "store/Result.h"

namespace orvessa::store {

const char* toString(Refusal r) {
    switch (r) {
        case Refusal::missing:
            return "missing";
        case Refusal::taken:
            return "taken";
        case Refusal::used:
            return "used";
        case Refusal::expired:
            return "expired";
        case Refusal::invalid:
            return "invalid";
        case Refusal::state:
            return "state";
        case Refusal::insufficient:
            return "insufficient";
        case Refusal::forbidden:
            return "forbidden";
    }
    // Reached only when r holds a number outside the enumerators, since each of them returns
    // above.
    return "unknown";
}

} // namespace orvessa::store
