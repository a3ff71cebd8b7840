#pragma once

#include <cmath>
#include <string>

#include "app/manager/Records.h"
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

    /// The balance text after paying `paid` from the `shown` one, counted in fen ("200" less
    /// 198.5 is "1.5"); a shown text that is no amount counts as 0.
    static std::string after(const std::string& shown, double paid) {
        const long long fen = rec::Money::parse(shown).value_or(rec::Money{}).fen - std::llround(paid * 100);
        return rec::Money{fen}.text();
    }
    /// A customer record's balance as the pages show it: "0" when it has none.
    static std::string of(const std::optional<rec::Money>& balance) { return balance ? balance->text() : "0"; }
};

} // namespace app
