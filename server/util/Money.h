#pragma once
// Amounts are kept in fen (1/100 yuan) and answered in yuan with at most two decimals.

#include "wire/Limits.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvessa::util {

using Fen = wire::Fen;

// 19800 -> 198, 19850 -> 198.5, 19855 -> 198.55 (as JSON numbers).
nlohmann::json yuan(Fen fen);
// 19800 -> "198", 19850 -> "198.5".
std::string yuanText(Fen fen);
// Reads "198", "198.5", "198.50" (no sign, at most two decimals, at most 9 whole digits), by
// the rule the app shares.
using wire::parseYuan;

} // namespace orvessa::util
