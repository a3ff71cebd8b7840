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
    // Nothing of this login is kept for the next one: not the password the balance refresh
    // would log in with again, nor the head picture.
    Globe::CUR_PASSWORD.clear();
    Globe::HEAD_BMD.reset();
}

} // namespace app
