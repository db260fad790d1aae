// Network status from the interface list (getifaddrs), and loopback servers.

#include "platform/sdl/network.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace murattal {

namespace {

// False for an empty string, so a doubled or trailing dot in an address fails; signs and spaces
// fail too, which std::stoi alone would let through.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool has_network_interface() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // An entry may carry no address at all, so the pointer is tested before the family is read
    // through it.
    if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    int family = a->ifa_addr->sa_family;
    found = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return found;
}

// Non-blocking, because take_changes() reads until nothing is left and would otherwise hang on the
// last read. If the socket or the bind fails, fd_ ends as -1 and the other methods do nothing.
NetworkChanges::NetworkChanges() : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE)) {
  if (fd_ < 0) return;
  sockaddr_nl where{};
  where.nl_family = AF_NETLINK;
  where.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

NetworkChanges::~NetworkChanges() {
  if (fd_ >= 0) ::close(fd_);
}

void NetworkChanges::take_changes() {
  char buf[4096];
  // Reads until the queue is empty, else the descriptor would stay readable and wake the waiting
  // loop again at once. The contents don't matter: has_network_interface() gives the new answer.
  while (fd_ >= 0 && ::read(fd_, buf, sizeof buf) > 0) {
  }
}

bool is_loopback_url(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view rest = url.substr(scheme + 3);
  // The authority is cut off before the search for '@', so one in the path can't pass for user
  // info: "a.example/@localhost" keeps the host a.example.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  std::string_view host;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return false;
    host = rest.substr(1, close - 1);
    // Only this spelling counts; the long form 0:0:0:0:0:0:0:1 gives false.
    return host == "::1";
  }
  host = rest.substr(0, rest.find(':'));
  std::string lower(host);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "localhost") return true;
  // 127.0.0.0/8 in dotted form.
  int parts = 0;
  std::string_view h = host;
  for (;;) {
    const std::size_t dot = h.find('.');
    const std::string_view part = h.substr(0, dot);
    // The digit and length tests come first, so std::stoi sees one to three digits and can't
    // throw.
    if (!all_digits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    if (parts == 0 && part != "127") return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    h.remove_prefix(dot + 1);
  }
  return parts == 4;
}

}  // namespace murattal
