#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

/// Decodes standard-alphabet Base64 ("A-Z a-z 0-9 + /", "=" padding). Returns nothing when the
/// text holds any other character, padding in the wrong place, or a length that cannot be
/// Base64, so callers never see half-decoded garbage.
std::optional<std::string> base64Decode(std::string_view text);

/// Encodes bytes as standard Base64 with padding.
std::string base64Encode(std::string_view bytes);

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

} // namespace app
