#include "app/login/Logout.h"

#include "app/data/Globe.h"
#include "app/kit/MySprite.h"
#include "app/manager/Api.h"

namespace app {

void logOut(MySprite& page) {
    if (Globe::loggedIn())
        page.urlLoad(api::customer_logout, {}, [](const nlohmann::json&) {}, {},
                     {.loading = false, .afterLeaving = true});
    Globe::USER_OBJ = nullptr;
    Globe::USER_TYPE.clear();
}

} // namespace app
