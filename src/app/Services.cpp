#include "app/Services.h"

namespace orv {

Services& Services::get() {
    static Services current;
    return current;
}

} // namespace orv
