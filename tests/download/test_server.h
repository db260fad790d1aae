// A tiny HTTP server on 127.0.0.1 for the real download path: each path answers
// in its own way, faulty ones included. It listens on a free port, serves one
// connection at a time on its own thread and stops with the object, or by itself
// after two minutes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

namespace murattal::test {

class TestServer {
 public:
  enum class Reply {
    body,            // 200 with the body
    not_found,       // 404
    close_mid_body,  // announces the body, sends half of it and hangs up
    stall,           // announces the body, sends half of it and goes silent
    trickle,         // sends the body 100 bytes at a time, 50 ms apart: slow, never stalled
    long_length,     // announces more than it sends, then hangs up
    short_length,    // announces less than it sends
    redirect,        // 302 to the body's text
    endless,         // no length, and the body repeats until the client hangs up
    // With the ETag "v1"; a request with "Range: bytes=N-" (and an If-Range of
    // "v1", or none) gets:
    ranges,           // 206 from byte N, as it should
    range_early,      // 206 from byte N - 1, labelled so
    range_new_total,  // 206 from byte N, with a total one byte larger
    range_refused,    // 416 whatever N is
  };
  struct Route {
    Reply reply;
    std::string body;
  };

  explicit TestServer(std::map<std::string, Route> routes) : routes_(std::move(routes)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TestServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int requests() const { return requests_; }

  // A port on 127.0.0.1 that nothing listens on (just released).
  static int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
  }

 private:
  bool stopping() const {
    return stop_ || std::chrono::steady_clock::now() - started_ > std::chrono::minutes(2);
  }

  void serve() {
    while (!stopping()) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      answer(fd);
      ::close(fd);
    }
  }

  // False once the client has gone.
  bool send_all(int fd, const std::string& s) {
    for (std::size_t at = 0; at < s.size();) {
      const ssize_t n = ::send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }

  void answer(int fd) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !stopping()) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<std::size_t>(n));
    }
    ++requests_;
    const std::size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
    const std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
    const auto it = routes_.find(path);
    if (it == routes_.end() || it->second.reply == Reply::not_found) {
      send_all(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
      return;
    }
    const Route& r = it->second;
    const std::size_t n = r.body.size();
    if (r.reply >= Reply::ranges) {
      answer_range(fd, r, request);
      return;
    }
    auto head = [](std::size_t length) {
      return "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " + std::to_string(length) +
             "\r\nConnection: close\r\n\r\n";
    };
    switch (r.reply) {
      case Reply::body:
        send_all(fd, head(n) + r.body);
        break;
      case Reply::close_mid_body:
        send_all(fd, head(n) + r.body.substr(0, n / 2));
        break;
      case Reply::stall:
        send_all(fd, head(n) + r.body.substr(0, n / 2));
        // Silent until the client gives up or the server stops.
        while (!stopping()) {
          pollfd p{fd, POLLIN, 0};
          if (::poll(&p, 1, 20) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) break;
        }
        break;
      case Reply::trickle:
        send_all(fd, head(n));
        for (std::size_t at = 0; at < n && !stopping(); at += 100) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          send_all(fd, r.body.substr(at, 100));
        }
        break;
      case Reply::long_length:
        send_all(fd, head(n + 1000) + r.body);
        break;
      case Reply::short_length:
        send_all(fd, head(n - n / 4) + r.body);
        break;
      case Reply::endless:
        send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\n");
        while (!stopping() && send_all(fd, r.body)) {
        }
        break;
      case Reply::redirect:
        send_all(fd, "HTTP/1.1 302 Found\r\nLocation: " + r.body + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        break;
      case Reply::not_found:
      case Reply::ranges:
      case Reply::range_early:
      case Reply::range_new_total:
      case Reply::range_refused:
        break;  // answered above
    }
  }

  // The value of a request header ("" when absent); names as the client sends them.
  static std::string header(const std::string& request, const std::string& name) {
    const std::size_t at = request.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const std::size_t from = at + name.size() + 4;
    return request.substr(from, request.find("\r\n", from) - from);
  }

  void answer_range(int fd, const Route& r, const std::string& request) {
    const std::size_t n = r.body.size();
    const std::string range = header(request, "Range"), if_range = header(request, "If-Range");
    const bool ranged = range.starts_with("bytes=") && (if_range.empty() || if_range == "\"v1\"");
    if (!ranged) {
      send_all(fd, "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: " + std::to_string(n) +
                       "\r\nConnection: close\r\n\r\n" + r.body);
      return;
    }
    if (r.reply == Reply::range_refused) {
      send_all(fd, "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    std::size_t first = std::min<std::size_t>(std::strtoull(range.c_str() + 6, nullptr, 10), n - 1);
    if (r.reply == Reply::range_early && first > 0) --first;
    const std::size_t total = n + (r.reply == Reply::range_new_total ? 1 : 0);
    send_all(fd, "HTTP/1.1 206 Partial Content\r\nETag: \"v1\"\r\nContent-Range: bytes " + std::to_string(first) +
                     "-" + std::to_string(n - 1) + "/" + std::to_string(total) +
                     "\r\nContent-Length: " + std::to_string(n - first) + "\r\nConnection: close\r\n\r\n" +
                     r.body.substr(first));
  }

  std::map<std::string, Route> routes_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::thread thread_;
};

}  // namespace murattal::test
