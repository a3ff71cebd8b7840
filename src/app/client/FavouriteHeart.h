#pragma once

#include <string>

#include "display/Clip.h"

namespace app {

class MySprite;

/// The heart on a technician's or a project's page: state 2 while the logged-in customer keeps
/// it among the favourites, state 1 otherwise. Four pages show one (the booking's details and
/// the favourites' own pages), so they ask and toggle it the same way.
namespace favourite {

enum class Of { technician, project };

/// Asks the server whether `id` is a favourite and shows the answer on `heart`; nothing
/// without a login.
void ask(MySprite& page, const display::ClipPtr& heart, Of of, const std::string& id);
/// The heart's tap: removes the favourite, or adds it (the login first, without one); the
/// favourite lists that listen reload once the server said yes, a refusal shows its cause.
void toggle(MySprite& page, const display::ClipPtr& heart, Of of, const std::string& id);

} // namespace favourite

} // namespace app
