#include "platform/net/curl_http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

#include "store/safe_write.h"

namespace murattal {

namespace fs = std::filesystem;

struct CurlHttp::Transfer {
  int id = 0;
  std::string url;
  fs::path target, part;
  std::string file;
  std::shared_ptr<EventSink> sink;
  int out = -1;
  double done = 0;
  std::optional<double> total;
  std::chrono::steady_clock::time_point last_progress{};
  // The stall rule's stretch: since when, and the bytes done at its start.
  std::chrono::steady_clock::time_point stretch_start{};
  double stretch_bytes = 0;
  std::atomic<bool> finished{false};
  std::thread worker;
  CurlHttp* owner = nullptr;
};

namespace {

// Straight to the file: curl hands over large blocks, a stdio buffer would only copy them.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  const int fd = *static_cast<int*>(user);
  const std::size_t n = size * count;
  return write_all(fd, {data, n}) ? n : 0;  // a short count ends the transfer with a write error
}

}  // namespace

CurlHttp::CurlHttp(HttpOptions options) : options_(options) {
  // Not thread-safe in older libcurl: done here, on the thread that makes the back end.
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)init;
}

CurlHttp::~CurlHttp() {
  stopping_ = true;
  std::vector<std::unique_ptr<Transfer>> all;
  {
    std::lock_guard lock(mutex_);
    all.swap(transfers_);
  }
  for (auto& t : all) t->worker.join();
}

void CurlHttp::attach(std::shared_ptr<EventSink> sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

int CurlHttp::download(const std::string& url, const fs::path& dir, const std::string& file) {
  std::lock_guard lock(mutex_);
  // Workers that have ended are joined here, so threads do not pile up.
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if ((*it)->finished) {
      (*it)->worker.join();
      it = transfers_.erase(it);
    } else {
      ++it;
    }
  }
  auto t = std::make_unique<Transfer>();
  t->id = ++next_id_;
  t->url = url;
  t->target = dir / file;
  t->file = file;
  t->sink = sink_;
  t->owner = this;
  // A request still writing the same file keeps its own partial file.
  t->part = t->target;
  t->part += ".part";
  if (writing_.count(t->part) != 0) {
    t->part += ".";
    t->part += std::to_string(t->id);
  }
  writing_.insert(t->part);
  Transfer& ref = *t;
  transfers_.push_back(std::move(t));
  ref.worker = std::thread([this, &ref] { run(ref); });
  return ref.id;
}

void CurlHttp::run(Transfer& t) {
  auto post = [&](int status) {
    if (t.sink && !stopping_) t.sink->post_http({t.id, status, t.done, t.total, t.file});
  };
  t.out = ::open(t.part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  CURL* curl = t.out >= 0 ? curl_easy_init() : nullptr;
  CURLcode result = CURLE_FAILED_INIT;
  if (curl != nullptr) {
    curl_easy_setopt(curl, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker threads must not get SIGALRM
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);  // a 404 or 500 body is not an archive
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options_.max_redirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_time.count()));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "murattal/" MURATTAL_VERSION);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t.out);
    // A large receive buffer: fewer reads and writes per megabyte.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, options_.buffer_bytes);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(
        curl, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) -> int {
          auto& tr = *static_cast<Transfer*>(user);
          if (tr.owner->stopping_) return 1;  // ends the transfer
          const auto at = std::chrono::steady_clock::now();
          const double done = static_cast<double>(now);
          // Our own stall rule, as libcurl's speed is a 5 s average in whole seconds:
          // a stretch ends once it brings its bytes, and one that outlasts stall_time
          // without them ends the transfer. libcurl calls this at least once a
          // second while nothing arrives; its count restarts after a redirect.
          const HttpOptions& o = tr.owner->options_;
          const double due = static_cast<double>(o.low_speed_bytes) *
                             std::chrono::duration<double>(o.stall_time).count();
          if (done < tr.stretch_bytes || done - tr.stretch_bytes >= due) {
            tr.stretch_start = at;
            tr.stretch_bytes = done;
          } else if (at - tr.stretch_start >= o.stall_time) {
            return 1;
          }
          if (done == tr.done ||
              at - tr.last_progress < std::chrono::duration<double>(o.progress_interval))
            return 0;
          tr.done = done;
          if (total > 0) tr.total = static_cast<double>(total);
          tr.last_progress = at;
          if (tr.sink) tr.sink->post_http({tr.id, HttpEvent::kInProgress, tr.done, tr.total, tr.file});
          return 0;
        });
    t.stretch_start = std::chrono::steady_clock::now();
    result = curl_easy_perform(curl);
    curl_off_t got = 0;
    if (curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &got) == CURLE_OK) t.done = static_cast<double>(got);
    curl_easy_cleanup(curl);
  }
  bool ok = result == CURLE_OK;
  if (t.out >= 0 && ::close(t.out) != 0) ok = false;
  std::error_code ec;
  if (ok) {
    fs::rename(t.part, t.target, ec);
    ok = !ec;
  }
  if (ok) {
    t.total = t.done;
  } else {
    fs::remove(t.part, ec);
  }
  {
    std::lock_guard lock(mutex_);
    writing_.erase(t.part);
  }
  post(ok ? HttpEvent::kFinished : HttpEvent::kFailed);
  t.finished = true;
}

}  // namespace murattal
