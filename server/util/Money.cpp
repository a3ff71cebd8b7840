/*
 * Turns an amount in fen into yuan, as a JSON number or as text without trailing zeros.
 */
#include "util/Money.h"

namespace orvessa::util {

nlohmann::json yuan(Fen fen) {
    if (fen % 100 == 0) return fen / 100;
    return static_cast<double>(fen) / 100.0;
}

std::string yuanText(Fen fen) {
    std::string whole = std::to_string(fen / 100);
    Fen cents = fen % 100;
    if (cents < 0) cents = -cents;
    if (cents == 0) return whole;
    if (cents % 10 == 0) return whole + "." + std::to_string(cents / 10);
    // 19805 leaves 5, which needs the padding zero: 198.05.
    return whole + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
}

} // namespace orvessa::util
