// Amounts in yuan as requests carry them ("198", "198.5", "198.50"). An accepted amount is
// within its limits and reads back from its own text; the answer's number says the same.

#include <string>

#include "support/Fuzz.h"
#include "util/Money.h"

namespace util = orvessa::util;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::asText(data, size);
    const auto fen = util::parseYuan(text);
    if (!fen) return 0;
    FUZZ_CHECK(*fen >= 0 && *fen <= 99999999999);
    const auto shown = util::yuanText(*fen);
    FUZZ_CHECK(util::parseYuan(shown) == fen);
    const auto number = util::yuan(*fen);
    FUZZ_CHECK(number.is_number());
    FUZZ_CHECK(static_cast<long long>(number.get<double>() * 100 + (number.get<double>() >= 0 ? 0.5 : -0.5)) == *fen);
    return 0;
}
