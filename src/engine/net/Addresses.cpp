/*
 * Walks the system's interface list once and collects each IPv4 address as text, skipping repeats.
 */
#include "engine/net/Addresses.hpp"

#ifndef __EMSCRIPTEN__
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

#include <algorithm>

namespace eng::net {

std::vector<std::string> LocalAddresses() {
  std::vector<std::string> out;
#ifndef __EMSCRIPTEN__
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs also lists interfaces without an address, so the null test comes before the
    // family is read.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) && std::find(out.begin(), out.end(), text) == out.end()) {
      out.emplace_back(text);
    }
  }
  // The list is ours to free once getifaddrs succeeds; out holds copies.
  freeifaddrs(list);
#endif
  return out;
}

}  // namespace eng::net
