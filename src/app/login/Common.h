#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

/// Shows a notice in the toast (if the root has one).
void toast(const std::string& text);

/// The length of a field's text in characters, as the checks count it.
std::size_t chars(std::string_view text);

} // namespace app
