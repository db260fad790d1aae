// Network status from the interface list (getifaddrs).

#include "platform/sdl/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace murattal {

bool has_network_interface() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    int family = a->ifa_addr->sa_family;
    found = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return found;
}

}  // namespace murattal
