#include "app/service/CustomerSide.h"

#include "app/client/ClientMain.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/data/Globe.h"
#include "app/kit/MySprite.h"
#include "app/kit/NavStack.h"

namespace app {

void CustomerSide::join(MySprite& page) {
    page.clientBol = true;
    page.listenRoot(Globe::COL_START, [&page](display::Event&) { page.clearFn(); });
}

void CustomerSide::back(MySprite& page) {
    auto s = page.stack();
    if (!s || !s->shown() || s->topPage().get() != &page) return;
    auto* host = s->host<ClientMain>();
    auto detail = host ? std::static_pointer_cast<MySprite>(host->myServiceDet.lock()) : nullptr;
    // On the stack the page below is the therapist page; a therapist page opened beside the
    // stack is shown again by hand.
    if (!detail || s->below(page) == detail) return s->back(page);
    page.clearFn();
    detail->changeVisible(true);
}

} // namespace app
