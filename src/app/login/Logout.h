#pragma once

namespace app {

class MySprite;

/// Logs the account out: the server ends the session (so the token stops working even where it
/// was copied), and the app forgets the user, the password kept for this run and the head
/// picture. The request is sent on `page`'s behalf but outlives
/// it, as the page that logs out leaves at once; without an answer (no network) the session
/// simply runs out on the server.
void logOut(MySprite& page);

} // namespace app
