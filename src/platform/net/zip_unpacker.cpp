#include "platform/net/zip_unpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace murattal {

namespace {

class LibzipReader final : public ArchiveReader {
 public:
  LibzipReader(zip_t* za, std::unique_ptr<std::string> bytes) : za_(za), bytes_(std::move(bytes)) {}
  ~LibzipReader() override {
    close();
    zip_discard(za_);
  }
  LibzipReader(const LibzipReader&) = delete;
  LibzipReader& operator=(const LibzipReader&) = delete;

  std::size_t count() override {
    const zip_int64_t n = zip_get_num_entries(za_, 0);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  std::optional<ArchiveEntry> entry(std::size_t index) override {
    zip_stat_t st;
    zip_stat_init(&st);
    const unsigned need = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC;
    if (zip_stat_index(za_, index, 0, &st) != 0 || (st.valid & need) != need || st.name == nullptr)
      return std::nullopt;
    ArchiveEntry e;
    e.name = st.name;
    e.size = st.size;
    e.crc = st.crc;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za_, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX)
      e.unix_mode = attributes >> 16;
    return e;
  }

  bool open(std::size_t index) override {
    close();
    file_ = zip_fopen_index(za_, index, 0);
    return file_ != nullptr;
  }

  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    if (file_ == nullptr) return -1;
    const zip_int64_t n = zip_fread(file_, buffer, size);
    return n < 0 ? -1 : static_cast<std::ptrdiff_t>(n);
  }

  void close() override {
    if (file_ != nullptr) zip_fclose(file_);
    file_ = nullptr;
  }

 private:
  zip_t* za_;
  std::unique_ptr<std::string> bytes_;  // the archive itself when it was opened from memory
  zip_file_t* file_ = nullptr;
};

}  // namespace

std::unique_ptr<ArchiveReader> open_zip_file(const std::filesystem::path& archive) {
  // Opened without waiting and checked before libzip reads it: a pipe or a
  // device in the archive's place would never end.
  const int fd = ::open(archive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st{};
  int error = 0;
  zip_t* za = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? zip_fdopen(fd, ZIP_RDONLY, &error) : nullptr;
  if (za == nullptr) {
    ::close(fd);  // libzip closes it only on success
    return nullptr;
  }
  return std::make_unique<LibzipReader>(za, nullptr);
}

std::unique_ptr<ArchiveReader> open_zip_bytes(std::string bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The reader keeps the bytes; the source only points at them.
  auto kept = std::make_unique<std::string>(std::move(bytes));
  zip_source_t* src = zip_source_buffer_create(kept->data(), kept->size(), 0, &error);
  zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (za == nullptr) {
    if (src) zip_source_free(src);
    return nullptr;
  }
  return std::make_unique<LibzipReader>(za, std::move(kept));
}

struct ZipUnpacker::Job {
  int id = 0;
  UnzipRequest request;
  std::shared_ptr<EventSink> sink;
  std::mutex commit;       // held while a file is put in place, and by cancel
  bool cancelled = false;  // under commit
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::thread thread;
};

ZipUnpacker::ZipUnpacker(Mode mode, double progress_interval) : mode_(mode), progress_interval_(progress_interval) {}

ZipUnpacker::~ZipUnpacker() {
  stopping_ = true;
  std::lock_guard lock(mutex_);
  for (auto& job : jobs_)
    if (job->thread.joinable()) job->thread.join();
}

void ZipUnpacker::attach(std::shared_ptr<EventSink> sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void ZipUnpacker::run(Job& job) {
  const UnzipRequest& r = job.request;
  UnzipEvent end{job.id, UnzipEvent::kFinished};
  UnpackHooks hooks;
  hooks.stop = [&] { return job.stop.load() || stopping_.load(); };
  hooks.commit = &job.commit;
  auto last = std::chrono::steady_clock::now();
  if (mode_ == Mode::worker)
    hooks.progress = [&](std::uint64_t written, std::uint64_t total) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last < std::chrono::duration<double>(progress_interval_)) return;
      last = now;
      if (job.sink && !stopping_)
        job.sink->post_unzip({job.id, UnzipEvent::kInProgress, static_cast<double>(written),
                              static_cast<double>(total)});
    };
  if (const auto reader = open_zip_file(r.archive)) {
    const UnpackReport rep = unpack_archive(*reader, r.dir, {r.folder, r.files, r.max_bytes}, hooks);
    end.extracted = rep.extracted;
    end.failed = rep.failed;
    end.refused = rep.refused;
    end.skipped = rep.skipped;
  } else {
    end.failed = 1;  // not an archive, or not there
  }
  bool keep;
  {
    std::lock_guard lock(job.commit);
    // A cancel sets `stop` before it takes the lock: either counts.
    keep = job.cancelled || job.stop || stopping_;
    job.cancelled = true;  // ended: a late cancel changes nothing
  }
  // The archive's end is here, off the frame thread: freeing the blocks of a
  // large file takes its last holder tens of milliseconds.
  std::error_code ec;
  if (!keep && !r.keep_archive) std::filesystem::remove(r.archive, ec);
  if (job.sink && !stopping_) job.sink->post_unzip(end);
  job.finished = true;
}

int ZipUnpacker::unzip(const UnzipRequest& request) {
  std::unique_lock lock(mutex_);
  // Workers that have ended are joined here, so threads do not pile up.
  std::erase_if(jobs_, [](const std::unique_ptr<Job>& j) {
    if (!j->finished) return false;
    if (j->thread.joinable()) j->thread.join();
    return true;
  });
  auto job = std::make_unique<Job>();
  job->id = ++next_id_;
  job->request = request;
  job->sink = sink_;
  Job& ref = *job;
  jobs_.push_back(std::move(job));
  if (mode_ == Mode::in_call) {
    lock.unlock();
    run(ref);
  } else {
    ref.thread = std::thread([this, &ref] { run(ref); });
  }
  return ref.id;
}

std::optional<std::vector<ArchiveEntry>> ZipUnpacker::list(const std::filesystem::path& archive) {
  const auto reader = open_zip_file(archive);
  if (!reader) return std::nullopt;
  std::vector<ArchiveEntry> entries;
  for (std::size_t i = 0, n = reader->count(); i < n; ++i) {
    std::optional<ArchiveEntry> e = reader->entry(i);
    if (!e) return std::nullopt;  // a damaged directory
    entries.push_back(std::move(*e));
  }
  return entries;
}

void ZipUnpacker::cancel(int id) {
  std::lock_guard lock(mutex_);
  for (auto& job : jobs_) {
    if (job->id != id) continue;
    job->stop = true;
    std::lock_guard commit(job->commit);
    job->cancelled = true;
  }
}

}  // namespace murattal
