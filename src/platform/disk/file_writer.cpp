// The write-behind worker: one thread storing the newest content of each changed
// file in the order the files were first changed. The lock is never held during
// disk work, so the frame thread waits at most for a map update.
#include "platform/disk/file_writer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "store/safe_write.h"

namespace murattal {

struct FileWriter::Shared {
  struct Entry {
    // Shared with the worker while it writes, so a hand-over never copies under
    // the worker's feet and the worker never copies under the lock.
    std::shared_ptr<const std::string> bytes;  // null: remove the file
    std::uint64_t generation = 0;
    bool queued = false;
  };

  mutable std::mutex mutex;
  std::condition_variable work;  // something queued, or stopping
  std::condition_variable idle;  // the queue ran empty with nothing in flight
  // A file stays here until its newest change is on disk, so reads see it meanwhile.
  std::map<std::filesystem::path, Entry> entries;
  std::deque<std::filesystem::path> queue;
  std::vector<std::filesystem::path> failures;
  std::uint64_t next_generation = 1;
  bool in_flight = false;
  bool stopping = false;
  WakeHook wake;
  std::thread worker;

  void hand_over(const std::filesystem::path& file, std::shared_ptr<const std::string> bytes) {
    {
      const std::lock_guard lock(mutex);
      Entry& e = entries[file];
      e.bytes = std::move(bytes);
      e.generation = next_generation++;
      if (!e.queued) {
        e.queued = true;
        queue.push_back(file);
      }
    }
    work.notify_one();
  }

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      work.wait(lock, [&] { return stopping || !queue.empty(); });
      if (queue.empty()) return;  // stopping, and everything is stored
      const std::filesystem::path file = std::move(queue.front());
      queue.pop_front();
      Entry& e = entries.at(file);
      e.queued = false;
      const std::shared_ptr<const std::string> bytes = e.bytes;
      const std::uint64_t generation = e.generation;
      in_flight = true;
      lock.unlock();
      const bool ok = bytes ? safe_write(file, *bytes) : safe_remove(file);
      lock.lock();
      // A newer change that came in meanwhile stays, queued again by its put.
      const auto it = entries.find(file);
      if (it != entries.end() && it->second.generation == generation) entries.erase(it);
      if (!ok) failures.push_back(file);
      if (!ok && wake) {
        // The frame thread says so without waiting for the next input.
        lock.unlock();
        wake();
        lock.lock();
      }
      in_flight = false;
      if (queue.empty()) idle.notify_all();
    }
  }
};

FileWriter::FileWriter(WakeHook wake) : shared_(std::make_unique<Shared>()) {
  shared_->wake = std::move(wake);
  shared_->worker = std::thread([s = shared_.get()] { s->run(); });
}

FileWriter::~FileWriter() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->work.notify_one();
  shared_->worker.join();
}

void FileWriter::put(const std::filesystem::path& file, std::string bytes) {
  shared_->hand_over(file, std::make_shared<const std::string>(std::move(bytes)));
}

void FileWriter::remove(const std::filesystem::path& file) { shared_->hand_over(file, nullptr); }

std::optional<FileWriter::Pending> FileWriter::pending(const std::filesystem::path& file) const {
  std::shared_ptr<const std::string> bytes;
  {
    const std::lock_guard lock(shared_->mutex);
    const auto it = shared_->entries.find(file);
    if (it == shared_->entries.end()) return std::nullopt;
    bytes = it->second.bytes;
  }
  if (!bytes) return Pending{true, {}};
  return Pending{false, *bytes};
}

void FileWriter::flush() {
  std::unique_lock lock(shared_->mutex);
  shared_->idle.wait(lock, [&] { return shared_->queue.empty() && !shared_->in_flight; });
}

std::vector<std::filesystem::path> FileWriter::take_failures() {
  const std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->failures, {});
}

}  // namespace murattal
