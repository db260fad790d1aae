// An event sink for the workers under test: it keeps every event posted, from
// any thread, and waits for the end of a request or an unpacking.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/services.h"

namespace murattal::test {

struct RecordingSink final : EventSink {
  std::mutex mutex;
  std::vector<HttpEvent> http;
  std::vector<UnzipEvent> unzip;
  void post_http(HttpEvent e) override {
    std::lock_guard lock(mutex);
    http.push_back(std::move(e));
  }
  void post_unzip(UnzipEvent e) override {
    std::lock_guard lock(mutex);
    unzip.push_back(e);
  }
  // The last event of request id once it has ended; nullopt if it did not within limit.
  std::optional<HttpEvent> end_of(int id, std::chrono::seconds limit) { return last_of(http, id, limit); }
  std::optional<UnzipEvent> unzip_end(int id, std::chrono::seconds limit) { return last_of(unzip, id, limit); }

 private:
  template <class E>
  std::optional<E> last_of(const std::vector<E>& events, int id, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(mutex);
        for (const E& e : events)
          if (e.id == id && e.status != E::kInProgress) return e;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }
};

}  // namespace murattal::test
