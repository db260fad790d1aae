// Real servers on 127.0.0.1 for the download tests: lighttpd serving a folder
// (ranges, ETags and all), and the cut proxy (cut_proxy.py) in front of it that
// cuts or slows an answer and counts the bytes it passes. Each runs as a child
// process under `timeout`, so it ends with its object or by itself.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_server.h"
#include "test_util.h"

extern char** environ;

namespace murattal::test {

// A child process: its argv run under `timeout`; its standard output readable
// through a pipe when asked for.
class Child {
 public:
  Child(std::vector<std::string> argv, bool read_stdout) {
    argv.insert(argv.begin(), {"timeout", "300"});
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int out[2] = {-1, -1};
    if (read_stdout && ::pipe(out) == 0) {
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, out[0]);
    }
    if (::posix_spawnp(&pid_, "timeout", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (out[1] >= 0) ::close(out[1]);
    if (out[0] >= 0) out_ = ::fdopen(out[0], "r");
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The first line of its standard output ("" when it ended first).
  std::string first_line() {
    char line[256] = "";
    if (out_ == nullptr || std::fgets(line, sizeof line, out_) == nullptr) return {};
    return line;
  }
  bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (out_ != nullptr) std::fclose(out_);
    out_ = nullptr;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
};

inline bool answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// lighttpd serving docroot; `ranges` false makes it ignore Range, as some servers do.
class Lighttpd {
 public:
  explicit Lighttpd(const std::filesystem::path& docroot, bool ranges = true) {
    for (int attempt = 0; attempt < 10 && port_ == 0; ++attempt) {
      const int port = TestServer::closed_port();
      {
        std::ofstream conf(conf_dir_ / "lighttpd.conf");
        conf << "server.document-root = \"" << docroot.string() << "\"\n"
             << "server.bind = \"127.0.0.1\"\nserver.port = " << port << "\n"
             << "server.errorlog = \"" << (conf_dir_ / "error.log").string() << "\"\n"
             << "server.range-requests = \"" << (ranges ? "enable" : "disable") << "\"\n"
             // With a type for .zip, lighttpd sends its validators (ETag, Last-Modified);
             // without a stat cache, a file changed by the test is seen at once.
             << "mimetype.assign = (\".zip\" => \"application/zip\")\n"
             << "server.stat-cache-engine = \"disable\"\n";
      }
      child_.emplace(std::vector<std::string>{"lighttpd", "-D", "-f", (conf_dir_ / "lighttpd.conf").string()}, false);
      for (int k = 0; k < 200 && child_->running(); ++k) {
        if (answers(port)) {
          port_ = port;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (port_ == 0) child_.reset();
    }
  }
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  TempDir conf_dir_;
  std::optional<Child> child_;
  int port_ = 0;
};

// The cut proxy in front of a server: for the first, second, ... connection,
// `cuts` gives the answer bytes passed before it hangs up, `rates` the bytes a
// second it passes (nullopt, or past the list: all of it, at full speed).
class CutProxy {
 public:
  CutProxy(int upstream, const std::vector<std::optional<std::uint64_t>>& cuts,
           const std::vector<std::optional<double>>& rates = {}) {
    auto list = [](const auto& values) {
      std::string s;
      for (const auto& v : values) s += (s.empty() ? "" : ",") + (v ? std::to_string(*v) : std::string("-"));
      return s.empty() ? std::string("-") : s;
    };
    const std::string script = (std::filesystem::path(MURATTAL_TEST_DIR) / "download" / "cut_proxy.py").string();
    child_.emplace(std::vector<std::string>{"python3", script, "--upstream", std::to_string(upstream), "--cut",
                                            list(cuts), "--rate", list(rates), "--count", count_.string()},
                   true);
    port_ = std::atoi(child_->first_line().c_str());
  }
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Stops the proxy and gives the answer bytes it passed in all.
  std::uint64_t stop_and_count() {
    child_->stop();
    std::ifstream in(count_);
    std::uint64_t n = 0;
    in >> n;
    return n;
  }

 private:
  TempDir dir_;
  std::filesystem::path count_ = dir_ / "count";
  std::optional<Child> child_;
  int port_ = 0;
};

}  // namespace murattal::test
