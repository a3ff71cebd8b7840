/*
 * Decides by scheme and by bytes whether an address may go to the system.
 */
#include "platform/SystemLinks.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

bool isSystemLink(std::string_view address) {
    if (std::any_of(address.begin(), address.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return false;
    static constexpr std::array<std::string_view, 4> schemes = {"tel:", "sms:", "http://", "https://"};
    return std::any_of(schemes.begin(), schemes.end(), [&](std::string_view scheme) {
        return address.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), address.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    });
}

} // namespace platform
