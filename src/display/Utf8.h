#pragma once

#include <string>
#include <string_view>

namespace display::utf8 {

/// Decodes UTF-8; malformed bytes become U+FFFD so typed or pasted junk never breaks a field.
std::u32string decode(std::string_view s);
std::string encode(std::u32string_view s);
std::string encode(char32_t c);
/// Number of code points (what `maxChars` counts).
size_t length(std::string_view s);

} // namespace display::utf8
