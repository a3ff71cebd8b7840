#pragma once
// The network an address belongs to, for limits that one party with many addresses must not
// get around: an IPv4 address's /24, an IPv6 address's /64 (what one subscriber is usually given).

#include <string>

namespace orvessa::util {

// "192.0.2.0/24", "2001:db8:1:2::/64"; an IPv4-mapped IPv6 address counts as its IPv4 address;
// anything else is its own network.
std::string networkOf(const std::string& address);

} // namespace orvessa::util
