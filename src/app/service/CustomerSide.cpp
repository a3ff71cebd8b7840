#include "app/service/CustomerSide.h"

#include "app/data/Globe.h"
#include "app/kit/MySprite.h"
#include "app/kit/NavStack.h"

namespace app {

void CustomerSide::join(MySprite& page) {
    page.clientBol = true;
    page.listenRoot(Globe::COL_START, [&page](display::Event&) { page.clearFn(); });
}

void CustomerSide::back(MySprite& page) {
    if (auto s = page.stack()) s->back(page);
}

} // namespace app
