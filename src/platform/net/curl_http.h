// The real HTTP downloads: libcurl, one worker thread per request, never on the
// frame thread. A request writes "<file>.part", keeps a resume record beside it
// while the server's validators allow a resume, continues it with Range and
// If-Range when asked, and renames it to its file only once whole. HTTP errors,
// refused or broken connections and stalls end in a failed event with its
// reason, so nothing waits forever.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/services.h"

namespace murattal {

struct HttpOptions {
  // A server that stops answering fails the request within 30 s: it has
  // connect_time to accept, and each stall_time must bring low_speed_bytes a second.
  std::chrono::milliseconds connect_time = std::chrono::seconds(10);
  std::chrono::milliseconds stall_time = std::chrono::seconds(15);
  long low_speed_bytes = 100;
  long max_redirects = 5;
  long buffer_bytes = 1024 * 1024;  // libcurl's receive buffer (its default is 16 kB)
  double progress_interval = 1.0 / 60;  // seconds between progress events of a request
};

class CurlHttp final : public Http {
 public:
  explicit CurlHttp(HttpOptions options = {});
  // Ends the transfers still running (their partial files stay) and waits for their workers.
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  void attach(std::shared_ptr<EventSink> sink) override;
  int download(const HttpRequest& request) override;
  void cancel(int id) override;

 private:
  struct Transfer;
  void run(Transfer& t);
  // libcurl's callbacks: the headers of each answer, then its body.
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* transfer);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* transfer);
  bool claim(Transfer& t);  // waits until no other request writes t's partial file
  void release(Transfer& t);

  HttpOptions options_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::shared_ptr<EventSink> sink_;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::set<std::filesystem::path> writing_;  // partial files in use by running transfers
  std::atomic<bool> stopping_{false};
  int next_id_ = 0;
};

}  // namespace murattal
