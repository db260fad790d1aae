// Whether the machine has a way out: a network interface other than loopback
// that is up and has an IPv4 or IPv6 address; whether a server needs none; and a
// socket that tells when the answer may have changed. No SDL here.
#pragma once

#include <string_view>

namespace murattal {

bool has_network_interface();

// A socket that becomes readable when an interface or an address of the machine
// changes (netlink route messages); fd() -1 where none can be had.
class NetworkChanges {
 public:
  NetworkChanges();
  ~NetworkChanges();
  NetworkChanges(const NetworkChanges&) = delete;
  NetworkChanges& operator=(const NetworkChanges&) = delete;
  int fd() const { return fd_; }
  void take_changes();  // reads and drops the messages waiting

 private:
  int fd_ = -1;
};

// True for a URL whose host is a loopback address (127.x.x.x, ::1, localhost):
// such a server is reachable without a network.
bool is_loopback_url(std::string_view url);

}  // namespace murattal
