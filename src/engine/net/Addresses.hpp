#pragma once
// This machine's addresses, for a host to tell a friend where to join.

#include <string>
#include <vector>

namespace eng::net {

// The IPv4 addresses of this machine's network interfaces that are up, loopback left out, in the system's
// order; empty when there are none (or in the browser).
std::vector<std::string> LocalAddresses();

}  // namespace eng::net
