// Descriptors the frame thread reads when they have something, for a window that
// sleeps in SDL's event wait: one thread, asleep in poll() over them, wakes the
// frame thread through the wake hook, then waits until the frame thread has run
// their handlers (which read what waits) before it looks again. No thread runs
// until the first descriptor is added.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/services.h"

namespace murattal {

class FdWatch {
 public:
  explicit FdWatch(WakeHook wake);
  ~FdWatch();  // stops watching; the descriptors stay their owners'
  FdWatch(const FdWatch&) = delete;
  FdWatch& operator=(const FdWatch&) = delete;

  // Watches fd for reading; on_ready runs on the frame thread, in run_ready(), and
  // must read what waits. A descriptor that fails or hangs up is watched no more.
  void add(int fd, std::function<void()> on_ready);
  // On the frame thread: the handlers of the descriptors found ready, then the
  // watch goes on.
  void run_ready();

 private:
  struct Entry {
    int fd;
    std::function<void()> on_ready;
  };
  void run();

  const WakeHook wake_;
  int control_ = -1;  // an eventfd that interrupts poll() for an added descriptor or the stop
  std::mutex mutex_;
  std::condition_variable handled_;
  std::vector<Entry> entries_;
  std::vector<std::size_t> ready_;  // entries found ready, until run_ready() has run them
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace murattal
