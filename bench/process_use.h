// What the benchmarks measure of the programs they start: CPU over every thread,
// wakeups (context switches), peak resident set; how they start and stop them,
// on SDL's dummy sound driver; and the median and the printed line of a figure.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace murattal::bench {

inline void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A reference of 0 (the waiting loop's CPU) gives an infinite ratio, or 1 when
// ours is 0 too.
inline void print(const std::string& name, double ours, double ref, const std::string& unit) {
  const double ratio = ref > 0 ? ours / ref : (ours > 0 ? INFINITY : 1.0);
  std::printf("bench %s ours=%.4g ref=%.4g ratio=%.3g  (%s)\n", name.c_str(), ours, ref, ratio, unit.c_str());
  std::fflush(stdout);
}

inline pid_t spawn(const std::vector<std::string>& args, const std::string& preload = {}) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!preload.empty()) setenv("LD_PRELOAD", preload.c_str(), 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The sum over every thread of the process of what `read` takes from its file
// in /proc/PID/task/TID.
template <class Read>
double over_threads(pid_t pid, const char* file, Read read) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / file);
    total += read(in);
  }
  return total;
}

// CPU time of every thread of the process, in seconds (scheduler clock, ns).
inline double cpu_seconds(pid_t pid) {
  return over_threads(pid, "schedstat", [](std::istream& in) {
    double ns = 0;
    return in >> ns ? ns / 1e9 : 0.0;
  });
}

// Context switches of every thread so far: each is a wakeup, a thread that ran
// again after it had slept (or had been made to wait).
inline double context_switches(pid_t pid) {
  return over_threads(pid, "status", [](std::istream& in) {
    double n = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find("ctxt_switches:") != std::string::npos) n += std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    return n;
  });
}

// Peak resident set of the process so far, in MB.
inline double peak_rss_mb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024;
  return 0;
}

// What a process uses while it is left alone, per second of wall time.
struct Use {
  double cores = 0, wakeups = 0;
};

inline Use use_over(pid_t pid, double seconds) {
  const double c0 = cpu_seconds(pid), w0 = context_switches(pid);
  const auto t0 = std::chrono::steady_clock::now();
  sleep_s(seconds);
  const double c1 = cpu_seconds(pid), w1 = context_switches(pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return {(c1 - c0) / wall, (w1 - w0) / wall};
}

inline Use median_use(const std::vector<Use>& uses) {
  std::vector<double> cores, wakeups;
  for (const Use& u : uses) {
    cores.push_back(u.cores);
    wakeups.push_back(u.wakeups);
  }
  return {median(cores), median(wakeups)};
}

inline void stop(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int k = 0; k < 100; ++k) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    sleep_s(0.05);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

}  // namespace murattal::bench
