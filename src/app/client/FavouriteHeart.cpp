/*
 * Shows and changes one heart for both technicians and projects. The heart's own state is the only
 * record of the favourite: ask sets it from the server, and toggle reads it to choose between
 * adding and removing.
 */
#include "app/client/FavouriteHeart.h"

#include "app/AllPages.h"
#include "app/data/Globe.h"
#include "app/kit/MySprite.h"
#include "app/kit/Session.h"
#include "app/manager/Api.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"

namespace app::favourite {

namespace {

UrlVars varsOf(Of of, const std::string& id) {
    return {{"cId", Session::customerId()}, {of == Of::technician ? "tId" : "pkId", id}};
}

} // namespace

void ask(MySprite& page, const display::ClipPtr& heart, Of of, const std::string& id) {
    if (!Session::loggedIn()) return;
    page.urlLoad(api::collection_isCollected, varsOf(of, id), [heart](const MySprite::Json& answer) {
        // Only "1" lights the heart; a refused answer leaves its state alone.
        if (rec::ok(answer)) heart->gotoAndStop(rec::text(answer, "isCollected") == "1" ? 2 : 1);
    });
}

void toggle(MySprite& page, const display::ClipPtr& heart, Of of, const std::string& id) {
    const bool isFavourite = heart->currentState() == 2;
    // Only adding checks for a login here. Without one the tap opens the login page and sends no
    // request.
    if (!isFavourite && !Session::loggedIn()) return AllPages::addLogin();
    const int after = isFavourite ? 1 : 2;
    const char* add =
        of == Of::technician ? api::collection_addTechnicianToCollection : api::collection_addProjectToCollection;
    const char* refresh = of == Of::technician ? Globe::SER_REFRESH : Globe::PRO_REFRESH;
    page.urlLoad(isFavourite ? api::collection_cancelCollect : add, varsOf(of, id),
                 [heart, after, refresh](const MySprite::Json& answer) {
                     if (!rec::ok(answer)) return MySprite::toastCause(answer);
                     // The heart changes after the server agrees, so a refusal needs no undoing.
                     heart->gotoAndStop(after);
                     orvessa::pushBackEvent(refresh);
                 },
                 {}, {.control = heart.get()});
}

} // namespace app::favourite
