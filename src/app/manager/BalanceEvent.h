#pragma once

#include <string>

#include "display/Event.h"

namespace app {

/// A change of the customer's balance, raised on the root: the pages that show the balance
/// move it by `num` yuan, exact to the fen.
class BalanceEvent : public display::Event {
public:
    static constexpr const char* AddBalance = "balance_add";
    static constexpr const char* MinBalance = "balance_min";

    BalanceEvent(std::string type, double num) : Event(std::move(type)), num(num) {}
    double num;
};

} // namespace app
