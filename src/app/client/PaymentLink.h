#pragma once

#include <nlohmann/json.hpp>

#include "display/Sprite.h"

namespace app {

/// Opens the payment page a one-time link answer (`orderform_alipayLink`) names in the web view
/// that covers `frame`'s `maskMc`: the frame shows over the page, which hides. An answer that
/// refuses or names no link shows its cause (else the network notice) and opens nothing.
/// Paying an order and recharging the balance both pay there.
bool openPaymentLink(const nlohmann::json& answer, display::Sprite& frame, display::Sprite& page);

} // namespace app
