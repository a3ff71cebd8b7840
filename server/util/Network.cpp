/*
 * Reduces a textual address to its network by parsing it to bytes, IPv4 first and then IPv6, and
 * printing the leading bytes with the prefix length.
 */
#include "util/Network.h"

#include <arpa/inet.h>

#include <cstring>

namespace orvessa::util {

namespace {

std::string v4Network(const unsigned char* b) {
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + ".0/24";
}

} // namespace

std::string networkOf(const std::string& address) {
    unsigned char b[16];
    if (::inet_pton(AF_INET, address.c_str(), b) == 1) return v4Network(b);
    if (::inet_pton(AF_INET6, address.c_str(), b) != 1) return address;
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(b, mapped, sizeof mapped) == 0) return v4Network(b + 12);
    // Clears the low 64 bits, so 2001:db8:1:2::5 and 2001:db8:1:2::9 both give 2001:db8:1:2::/64.
    std::memset(b + 8, 0, 8);
    char text[INET6_ADDRSTRLEN] = {0};
    ::inet_ntop(AF_INET6, b, text, sizeof text);
    return std::string(text) + "/64";
}

} // namespace orvessa::util
