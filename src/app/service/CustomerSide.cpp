/*
 * Makes a page act as a customer page and clear itself on `COL_START`.
 */
#include "app/service/CustomerSide.h"

#include "app/data/Globe.h"
#include "app/kit/MySprite.h"

namespace app {

void CustomerSide::join(MySprite& page) {
    page.clientBol = true;
    page.listenRoot(Globe::COL_START, [&page](display::Event&) { page.clearFn(); });
}

} // namespace app
