/*
 * Converts whole fen to yuan for JSON and text, and reads yuan text back into fen without going
 * through floating point.
 */
#include "util/Money.h"

namespace orvessa::util {

nlohmann::json yuan(Fen fen) {
    // Whole amounts stay integers, so JSON shows 198 and not 198.0.
    if (fen % 100 == 0) return fen / 100;
    return static_cast<double>(fen) / 100.0;
}

std::string yuanText(Fen fen) {
    std::string whole = std::to_string(fen / 100);
    Fen cents = fen % 100;
    if (cents < 0) cents = -cents;
    if (cents == 0) return whole;
    if (cents % 10 == 0) return whole + "." + std::to_string(cents / 10);
    // The zero keeps the place of single fen: 1905 gives "19.05".
    return whole + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
}

std::optional<Fen> parseYuan(std::string_view text) {
    std::size_t pos = 0;
    Fen whole = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Nine digits at most keep the later multiplication by 100 far inside 64 bits.
        if (++digits > 9) return std::nullopt;
        whole = whole * 10 + (text[pos++] - '0');
    }
    if (digits == 0) return std::nullopt;
    Fen cents = 0;
    if (pos < text.size()) {
        if (text[pos++] != '.') return std::nullopt;
        int decimals = 0;
        while (pos < text.size()) {
            char c = text[pos++];
            if (c < '0' || c > '9' || ++decimals > 2) return std::nullopt;
            cents = cents * 10 + (c - '0');
        }
        if (decimals == 0) return std::nullopt;
        // One decimal means tenths: "198.5" reads 5, which becomes 50, and the result is 19850.
        if (decimals == 1) cents *= 10;
    }
    return whole * 100 + cents;
}

} // namespace orvessa::util
