// Whether the machine has a way out: a network interface other than loopback
// that is up and has an IPv4 or IPv6 address; and whether a server needs none.
// No SDL here.
#pragma once

#include <string_view>

namespace murattal {

bool has_network_interface();

// True for a URL whose host is a loopback address (127.x.x.x, ::1, localhost):
// such a server is reachable without a network.
bool is_loopback_url(std::string_view url);

}  // namespace murattal
