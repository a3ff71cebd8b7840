#pragma once

#include <functional>

#include "app/kit/MySprite.h"

namespace app {

/// Reads the logged-in customer's record again, by a login with the remembered number and
/// password, after the server moved the balance (a recharge, the refund of a cancelled order),
/// and tells the pages that show the balance (BalanceEvent::AddBalance). `done` runs once the
/// answer is in, refused or failed. Without a remembered login nothing is sent, `done` does not
/// run and the handle is not pending.
RequestHandle refreshBalance(MySprite& page, std::function<void()> done = {});

} // namespace app
