/*
 * Counts text through the UTF-8 helper, so length checks see characters, not bytes.
 */
#include "app/login/Common.h"

#include "display/Utf8.h"

namespace app {

std::size_t chars(std::string_view text) { return display::utf8::length(text); }

} // namespace app
