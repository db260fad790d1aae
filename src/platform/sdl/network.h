// Whether the machine has a way out: a network interface other than loopback
// that is up and has an IPv4 or IPv6 address. No SDL here.
#pragma once

namespace murattal {

bool has_network_interface();

}  // namespace murattal
