/*
 * Holds the one Services instance, built on first use.
 */
#include "app/Services.h"

namespace app {

Services& Services::get() {
    static Services current;
    return current;
}

} // namespace app
