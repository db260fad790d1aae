#include "platform/net/curl_http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <optional>
#include <system_error>

#include "store/resume_record.h"
#include "store/safe_write.h"

namespace murattal {

namespace fs = std::filesystem;
using Reason = HttpFailure::Reason;

namespace {

// The headers of one response that decide what its body is.
struct Response {
  long status = 0;
  std::string etag, last_modified, content_range;
  std::optional<std::uint64_t> length;
};

struct ContentRange {
  std::uint64_t first = 0, total = 0;
};

std::optional<std::uint64_t> read_number(std::string_view s) {
  std::uint64_t v = 0;
  const auto [at, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc{} || at != s.data() + s.size()) return std::nullopt;
  return v;
}

// "bytes FIRST-LAST/TOTAL", the only form a resumed body may carry.
std::optional<ContentRange> parse_content_range(std::string_view v) {
  if (!v.starts_with("bytes ")) return std::nullopt;
  v.remove_prefix(6);
  const std::size_t dash = v.find('-'), slash = v.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
  const auto first = read_number(v.substr(0, dash));
  const auto last = read_number(v.substr(dash + 1, slash - dash - 1));
  const auto total = read_number(v.substr(slash + 1));
  if (!first || !last || !total || *first > *last || *last >= *total) return std::nullopt;
  return ContentRange{*first, *total};
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

// One header line; a status line starts the headers of a new response (after a
// redirect or an interim answer).
void read_header(Response& r, std::string_view line) {
  line = trim(line);
  if (line.starts_with("HTTP/")) {
    r = {};
    const std::size_t sp = line.find(' ');
    if (sp != std::string_view::npos) {
      const auto code = read_number(line.substr(sp + 1, 3));
      r.status = code ? static_cast<long>(*code) : 0;
    }
    return;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view name = line.substr(0, colon), value = trim(line.substr(colon + 1));
  if (same_name(name, "etag")) {
    r.etag = value.starts_with("W/") ? "" : std::string(value);  // a weak ETag cannot resume
  } else if (same_name(name, "last-modified")) {
    r.last_modified = value;
  } else if (same_name(name, "content-range")) {
    r.content_range = value;
  } else if (same_name(name, "content-length")) {
    r.length = read_number(value);
  }
}

// A fresh partial file: whatever stands at its name (a link included) goes, and
// the new file is never one that was already there.
int open_fresh(const fs::path& part) {
  ::unlink(part.c_str());
  return ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// The partial file to continue at `from`: a regular file of our own, never a
// link, a pipe or a second name of another file.
int open_to_append(const fs::path& part, std::uint64_t from) {
  const int fd = ::open(part.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  const auto at = static_cast<off_t>(from);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size < at ||
      ::ftruncate(fd, at) != 0 || ::lseek(fd, at, SEEK_SET) != at) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

struct CurlHttp::Transfer {
  int id = 0;
  HttpRequest request;
  fs::path target, part;
  std::shared_ptr<EventSink> sink;
  CurlHttp* owner = nullptr;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> finished{false};
  std::thread worker;

  // One attempt: what was asked, what came back, what was written.
  enum class Stop { none, restart, too_large, file, cancelled };
  std::optional<ResumePoint> point;
  Response response;
  int out = -1;
  bool body_begun = false;
  std::uint64_t base = 0, written = 0;
  std::optional<std::uint64_t> total;
  Stop stop = Stop::none;
  std::chrono::steady_clock::time_point last_progress{};
  double last_done = -1;
  // The stall rule's stretch: since when, and the bytes done at its start.
  std::chrono::steady_clock::time_point stretch_start{};
  double stretch_bytes = 0;
  bool stalled = false;

  bool stopped() const { return cancelled || owner->stopping_; }
  double done() const { return static_cast<double>(base + written); }
  std::optional<double> total_bytes() const {
    return total ? std::optional<double>(static_cast<double>(*total)) : std::nullopt;
  }

  void new_attempt(std::optional<ResumePoint> p) {
    point = std::move(p);
    response = {};
    body_begun = false;
    base = written = 0;
    total.reset();
    stop = Stop::none;
    stretch_bytes = 0;
    stalled = false;
  }

  // The first bytes of the final answer decide: a 206 continues the partial
  // file where it ends, if it is the range asked of the same file; anything
  // else is the whole file from its start, and its record is written anew.
  bool begin_body() {
    body_begun = true;
    const std::uint64_t max = request.max_bytes;
    if (point) {
      if (response.status == 206) {
        const auto range = parse_content_range(response.content_range);
        if (!range || range->first != point->from || range->total != point->record.total) {
          stop = Stop::restart;  // another file, or another part of it
          return false;
        }
        base = point->from;
        total = point->record.total;
        out = open_to_append(part, base);
        if (out < 0) {
          stop = Stop::restart;  // not our partial file (a link, a second name): start afresh
          return false;
        }
      } else {
        point.reset();  // a 200: the file changed, or the server ignores ranges
      }
    } else if (response.status == 206) {
      stop = Stop::restart;
      return false;
    }
    if (!point) {
      total = response.length;
      out = open_fresh(part);
      ResumeRecord record{request.url, response.etag, response.last_modified, total.value_or(0)};
      if (out < 0 || record.total == 0 || record.validator().empty() || !save_record(target, record))
        ::unlink(record_path(target).c_str());
    }
    if (out < 0) {
      stop = Stop::file;
      return false;
    }
    if (max != 0 && total && *total > max) {
      stop = Stop::too_large;
      return false;
    }
    return true;
  }
};

std::size_t CurlHttp::on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  read_header(t.response, {data, size * count});
  return size * count;
}

// Straight to the file: curl hands over large blocks, a stdio buffer would only copy them.
std::size_t CurlHttp::on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  using Stop = Transfer::Stop;
  // The body of a redirect that is being followed is no part of the file.
  if (t.response.status >= 300 && t.response.status < 400) return n;
  if (t.stopped()) {
    t.stop = Stop::cancelled;
    return 0;  // a short count ends the transfer with a write error
  }
  if (!t.body_begun && !t.begin_body()) return 0;
  if (t.request.max_bytes != 0 && t.base + t.written + n > t.request.max_bytes) {
    t.stop = Stop::too_large;
    return 0;
  }
  if (!write_all(t.out, {data, n})) {
    t.stop = Stop::file;
    return 0;
  }
  t.written += n;
  return n;
}

CurlHttp::CurlHttp(HttpOptions options) : options_(options) {
  // Not thread-safe in older libcurl: done here, on the thread that makes the back end.
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)init;
}

CurlHttp::~CurlHttp() {
  std::vector<std::unique_ptr<Transfer>> all;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    all.swap(transfers_);
  }
  released_.notify_all();
  for (auto& t : all) t->worker.join();
}

void CurlHttp::attach(std::shared_ptr<EventSink> sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

int CurlHttp::download(const HttpRequest& request) {
  std::lock_guard lock(mutex_);
  // Workers that have ended are joined here, so threads do not pile up.
  std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) {
    if (!t->finished) return false;
    t->worker.join();
    return true;
  });
  auto t = std::make_unique<Transfer>();
  t->id = ++next_id_;
  t->request = request;
  t->target = request.dir / request.file;
  t->part = partial_path(t->target);
  t->sink = sink_;
  t->owner = this;
  Transfer& ref = *t;
  transfers_.push_back(std::move(t));
  ref.worker = std::thread([this, &ref] { run(ref); });
  return ref.id;
}

void CurlHttp::cancel(int id) {
  {
    std::lock_guard lock(mutex_);
    for (auto& t : transfers_)
      if (t->id == id) t->cancelled = true;
  }
  released_.notify_all();
}

bool CurlHttp::claim(Transfer& t) {
  std::unique_lock lock(mutex_);
  // The holder ends by its own time-outs, or at once when it was cancelled.
  released_.wait(lock, [&] { return t.stopped() || writing_.count(t.part) == 0; });
  if (t.stopped()) return false;
  writing_.insert(t.part);
  return true;
}

void CurlHttp::release(Transfer& t) {
  {
    std::lock_guard lock(mutex_);
    writing_.erase(t.part);
  }
  released_.notify_all();
}

namespace {

// What one attempt came to.
struct Attempt {
  CURLcode result = CURLE_FAILED_INIT;
  long status = 0;
  std::string error;
};

}  // namespace

void CurlHttp::run(Transfer& t) {
  auto post = [&](int status, HttpFailure failure = {}) {
    if (t.sink && !stopping_) t.sink->post_http({t.id, status, t.done(), t.total_bytes(), t.request.file, failure});
  };
  if (!claim(t)) {
    post(HttpEvent::kFailed, {Reason::cancelled, 0, "cancelled"});
    t.finished = true;
    return;
  }
  using Stop = Transfer::Stop;
  Attempt a;
  // A resumed request whose answer shows another file starts once more from zero.
  for (int attempt = 0; attempt < 2; ++attempt) {
    t.new_attempt(t.request.resume && attempt == 0 ? resume_point(t.target, t.request.url) : std::nullopt);
    if (attempt > 0) remove_partial(t.target);
    a = {};
    char error[CURL_ERROR_SIZE] = "";
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    if (curl == nullptr) break;
    curl_easy_setopt(curl, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker threads must not get SIGALRM
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);  // a 404 or 500 body is not an archive
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options_.max_redirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_time.count()));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "murattal/" MURATTAL_VERSION);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    if (t.point) {
      const std::string range = std::to_string(t.point->from) + "-";
      curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
      headers = curl_slist_append(headers, ("If-Range: " + t.point->record.validator()).c_str());
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    // A large receive buffer: fewer reads and writes per megabyte.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, options_.buffer_bytes);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(
        curl, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) -> int {
          auto& tr = *static_cast<Transfer*>(user);
          if (tr.stopped()) return 1;  // ends the transfer
          const auto at = std::chrono::steady_clock::now();
          // Our own stall rule, as libcurl's speed is a 5 s average in whole seconds:
          // a stretch ends once it brings its bytes, and one that outlasts stall_time
          // without them ends the transfer. libcurl calls this at least once a
          // second while nothing arrives; its count restarts after a redirect.
          const HttpOptions& o = tr.owner->options_;
          const double got = static_cast<double>(now);
          const double due = static_cast<double>(o.low_speed_bytes) *
                             std::chrono::duration<double>(o.stall_time).count();
          if (got < tr.stretch_bytes || got - tr.stretch_bytes >= due) {
            tr.stretch_start = at;
            tr.stretch_bytes = got;
          } else if (at - tr.stretch_start >= o.stall_time) {
            tr.stalled = true;
            return 1;
          }
          if (!tr.body_begun || tr.done() == tr.last_done ||
              at - tr.last_progress < std::chrono::duration<double>(o.progress_interval))
            return 0;
          tr.last_done = tr.done();
          tr.last_progress = at;
          if (tr.sink) tr.sink->post_http({tr.id, HttpEvent::kInProgress, tr.done(), tr.total_bytes(), tr.request.file, {}});
          return 0;
        });
    t.stretch_start = std::chrono::steady_clock::now();
    a.result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
    a.error = *error != '\0' ? error : curl_easy_strerror(a.result);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    // An empty body is a whole file all the same.
    if (a.result == CURLE_OK && !t.body_begun && !t.begin_body()) a.result = CURLE_WRITE_ERROR;
    if (t.out >= 0 && ::close(t.out) != 0 && a.result == CURLE_OK) t.stop = Stop::file;
    t.out = -1;
    // 416 to a resumed request: the partial file is whole when it has the stored total.
    if (a.result == CURLE_HTTP_RETURNED_ERROR && a.status == 416 && t.point) {
      if (t.point->from == t.point->record.total) {
        t.base = t.point->from;
        t.total = t.point->record.total;
        a.result = CURLE_OK;
      } else {
        t.stop = Stop::restart;
      }
    }
    if (t.stop != Stop::restart) break;
  }

  HttpFailure failure;
  if (t.stop == Stop::cancelled || (a.result == CURLE_ABORTED_BY_CALLBACK && t.stopped())) {
    failure = {Reason::cancelled, 0, "cancelled"};
  } else if (t.stop == Stop::too_large) {
    failure = {Reason::too_large, 0, "the body runs past " + std::to_string(t.request.max_bytes) + " bytes"};
  } else if (t.stop == Stop::file) {
    failure = {Reason::file, 0, "cannot write " + t.part.string()};
  } else if (t.stop == Stop::restart) {
    failure = {Reason::transfer, 0, "the server's answer does not continue the file"};
  } else if (a.result == CURLE_HTTP_RETURNED_ERROR) {
    failure = {Reason::http_status, static_cast<int>(a.status), "HTTP " + std::to_string(a.status)};
  } else if (t.stalled) {
    failure = {t.body_begun ? Reason::cut : Reason::transfer, CURLE_OPERATION_TIMEDOUT, "the server stalled"};
  } else if (a.result != CURLE_OK) {
    failure = {t.body_begun ? Reason::cut : Reason::transfer, static_cast<int>(a.result), a.error};
  } else if (t.base + t.written < t.request.min_bytes) {
    failure = {Reason::too_short, 0,
               std::to_string(t.base + t.written) + " bytes, fewer than " + std::to_string(t.request.min_bytes)};
  }
  std::error_code ec;
  if (failure.reason == Reason::none) {
    fs::rename(t.part, t.target, ec);
    if (ec) failure = {Reason::file, 0, "cannot rename " + t.part.string() + ": " + ec.message()};
  }
  const bool resumable = failure.reason == Reason::cut || failure.reason == Reason::cancelled ||
                         failure.reason == Reason::transfer || failure.reason == Reason::http_status;
  if (failure.reason == Reason::none) {
    fs::remove(record_path(t.target), ec);
    t.total = t.base + t.written;
  } else if (!resumable || !load_record(t.target)) {
    remove_partial(t.target);
  }
  release(t);
  post(failure.reason == Reason::none ? HttpEvent::kFinished : HttpEvent::kFailed, failure);
  t.finished = true;
}

}  // namespace murattal
