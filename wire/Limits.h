#pragma once
// What the booking server accepts in the values people type, so that the app can refuse a value
// with a word of its own before it sends it (or opens a page with it), and the server refuses
// by the same rule. Header only: both the app and the server include it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace wire {

// The longest customer name, in characters (UTF-8 code points).
inline constexpr std::size_t kMaxNameChars = 20;

// Amounts travel as yuan with at most two decimals; both sides count them in fen (1/100 yuan).
using Fen = std::int64_t;

// One recharge of the balance: more than nothing, at most 50 000 yuan.
inline constexpr Fen kMaxRechargeFen = 5'000'000;

namespace detail {

struct YuanText {
    std::optional<Fen> fen;
    bool tooManyDecimals = false; // digits, a point and more than two digits after it
    bool tooLong = false;         // digits (and a fraction) with more than 9 whole digits
};

inline YuanText readYuan(std::string_view text) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t pos = 0;
    Fen whole = 0;
    std::size_t digits = 0;
    while (pos < text.size() && digit(text[pos])) {
        if (++digits <= 9) whole = whole * 10 + (text[pos] - '0');
        ++pos;
    }
    if (digits == 0) return {};
    Fen cents = 0;
    std::size_t decimals = 0;
    if (pos < text.size()) {
        if (text[pos++] != '.') return {};
        for (; pos < text.size(); ++pos) {
            if (!digit(text[pos])) return {};
            if (++decimals <= 2) cents = cents * 10 + (text[pos] - '0');
        }
        if (decimals == 0) return {};
        if (decimals == 1) cents *= 10;
    }
    YuanText out;
    out.tooManyDecimals = decimals > 2;
    out.tooLong = digits > 9;
    if (!out.tooManyDecimals && !out.tooLong) out.fen = whole * 100 + cents;
    return out;
}

} // namespace detail

// "198", "198.5", "198.50" -> fen. Nothing else: no sign, blanks or exponent, digits on both
// sides of a point, at most two decimals, at most 9 whole digits.
inline std::optional<Fen> parseYuan(std::string_view text) { return detail::readYuan(text).fen; }

enum class RechargeFault { none, notAnAmount, tooManyDecimals, notPositive, tooLarge };

// Whether the server takes this amount for one recharge.
inline RechargeFault rechargeFault(Fen fen) {
    if (fen <= 0) return RechargeFault::notPositive;
    if (fen > kMaxRechargeFen) return RechargeFault::tooLarge;
    return RechargeFault::none;
}

struct RechargeCheck {
    Fen fen = 0; // the amount when fault is none
    RechargeFault fault = RechargeFault::notAnAmount;
    bool ok() const { return fault == RechargeFault::none; }
};

// The `money` of a recharge page's address ("orderform_alipay?cId=…&money=…") as the server
// reads it: the app checks the text it is about to send, the server the text it got.
inline RechargeCheck checkRecharge(std::string_view money) {
    auto read = detail::readYuan(money);
    if (read.tooManyDecimals) return {0, RechargeFault::tooManyDecimals};
    if (read.tooLong) return {0, RechargeFault::tooLarge};
    if (!read.fen) return {0, RechargeFault::notAnAmount};
    return {*read.fen, rechargeFault(*read.fen)};
}

// The refusal as the server's page words it, for the app's toast as well.
inline const char* rechargeCause(RechargeFault f) {
    switch (f) {
        case RechargeFault::none:
            return "";
        case RechargeFault::notAnAmount:
            return "充值金额无效";
        case RechargeFault::tooManyDecimals:
            return "充值金额最多两位小数";
        case RechargeFault::notPositive:
            return "充值金额须大于0";
        case RechargeFault::tooLarge:
            return "单次充值不能超过50000元";
    }
    return "充值金额无效";
}

} // namespace wire
