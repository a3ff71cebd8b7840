#pragma once

#include <cstddef>
#include <string_view>

namespace app {

/// The length of a field's text in characters, as the checks count it.
std::size_t chars(std::string_view text);

} // namespace app
