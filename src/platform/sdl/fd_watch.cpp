// The descriptor watch: poll() on a worker, the reading on the frame thread.
#include "platform/sdl/fd_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace murattal {

// A worker thread sleeps in poll() and only notes which descriptors are ready; it then calls the
// wake hook, and run_ready runs the handlers on its own caller's thread. The two sides share the
// entry and ready lists under one mutex, and the worker waits until the ready list is cleared
// before polling again. Writing to the eventfd breaks a poll() early, for a new entry or for
// shutdown.
FdWatch::FdWatch(WakeHook wake) : wake_(std::move(wake)), control_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

FdWatch::~FdWatch() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The worker may be waiting for run_ready or sleeping in poll(), so both waits are broken before
  // the join.
  handled_.notify_one();
  if (control_ >= 0) {
    const std::uint64_t one = 1;
    (void)!::write(control_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
  if (control_ >= 0) ::close(control_);
}

void FdWatch::add(int fd, std::function<void()> on_ready) {
  if (fd < 0 || control_ < 0) return;
  const std::lock_guard lock(mutex_);
  entries_.push_back({fd, std::move(on_ready)});
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { run(); });
  } else {
    const std::uint64_t one = 1;
    (void)!::write(control_, &one, sizeof one);  // poll() again with it
  }
}

void FdWatch::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    std::vector<pollfd> fds{{control_, POLLIN, 0}};
    for (const Entry& e : entries_) fds.push_back({e.fd, POLLIN, 0});  // a negative fd is skipped
    // poll() has no timeout here, so holding the lock through it would block add and the
    // destructor.
    lock.unlock();
    const int n = ::poll(fds.data(), fds.size(), -1);
    lock.lock();
    if (stopping_ || (n < 0 && errno != EINTR)) return;
    if (fds[0].revents != 0) {
      std::uint64_t count = 0;
      (void)!::read(control_, &count, sizeof count);
      continue;
    }
    for (std::size_t k = 1; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      ready_.push_back(k - 1);
      // Its handler still hears of it once; then the watch lets it go.
      if (fds[k].revents & (POLLERR | POLLHUP | POLLNVAL)) entries_[k - 1].fd = -1;
    }
    if (ready_.empty()) continue;
    lock.unlock();
    if (wake_) wake_();
    lock.lock();
    handled_.wait(lock, [this] { return stopping_ || ready_.empty(); });
  }
}

void FdWatch::run_ready() {
  std::vector<std::function<void()>> handlers;
  {
    const std::lock_guard lock(mutex_);
    for (const std::size_t k : ready_) handlers.push_back(entries_[k].on_ready);
  }
  if (handlers.empty()) return;
  // Handlers run unlocked so they may call add; ready_ is cleared only afterwards, or the worker
  // would poll the same unread data again.
  for (const auto& h : handlers) h();
  {
    const std::lock_guard lock(mutex_);
    ready_.clear();
  }
  handled_.notify_one();
}

}  // namespace murattal
