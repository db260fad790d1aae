#include "platform/net/zip_unpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>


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

int unpack_file(const std::filesystem::path& archive, const std::filesystem::path& dir,
                const std::string& subfolder, const std::atomic<bool>& stopping) {
  const auto reader = open_zip_file(archive);
  if (!reader) return 0;
  return unpack_archive(*reader, dir, subfolder, [&] { return stopping.load(); }).extracted;
}

// Freeing the blocks of a large file takes its last holder tens of milliseconds,
// which the frame thread that deletes the archive cannot spare. The worker keeps
// the archive open until its name is gone (or a while has passed), so the blocks
// are freed here when it closes.
void free_archive_here(int fd, const std::atomic<bool>& stopping) {
  if (fd < 0) return;
  constexpr auto kPoll = std::chrono::milliseconds(20);
  constexpr int kPolls = 500;  // ten seconds: an archive that is kept is closed all the same
  struct stat st{};
  for (int i = 0; i < kPolls && !stopping && ::fstat(fd, &st) == 0 && st.st_nlink > 0; ++i)
    std::this_thread::sleep_for(kPoll);
  ::close(fd);
}

}  // namespace

std::unique_ptr<ArchiveReader> open_zip_file(const std::filesystem::path& archive) {
  int error = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (za == nullptr) return nullptr;
  return std::make_unique<LibzipReader>(za, nullptr);
}

std::unique_ptr<ArchiveReader> open_zip_bytes(std::string bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The reader keeps the bytes; the source only points at them.
  auto kept = std::make_unique<std::string>(std::move(bytes));
  zip_source_t* src = zip_source_buffer_create(kept->data(), kept->size(), 0, &error);
  zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  zip_error_fini(&error);
  if (za == nullptr) {
    if (src) zip_source_free(src);
    return nullptr;
  }
  return std::make_unique<LibzipReader>(za, std::move(kept));
}

ZipUnpacker::~ZipUnpacker() {
  stopping_ = true;
  std::lock_guard lock(mutex_);
  for (Worker& w : workers_) w.thread.join();
}

void ZipUnpacker::attach(std::shared_ptr<EventSink> sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

int ZipUnpacker::unzip(const std::filesystem::path& archive, const std::filesystem::path& dir,
                       const std::string& subfolder) {
  std::lock_guard lock(mutex_);
  const int id = ++next_id_;
  std::shared_ptr<EventSink> sink = sink_;
  if (mode_ == Mode::in_call) {
    const int extracted = unpack_file(archive, dir, subfolder, stopping_);
    if (sink) sink->post_unzip({id, extracted});
    return id;
  }
  // Workers that have ended are joined here, so threads do not pile up.
  std::erase_if(workers_, [](Worker& w) {
    if (!*w.finished) return false;
    w.thread.join();
    return true;
  });
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, id, archive, dir, subfolder, sink, finished] {
    const int extracted = unpack_file(archive, dir, subfolder, stopping_);
    const int held = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (sink && !stopping_) sink->post_unzip({id, extracted});
    free_archive_here(held, stopping_);
    *finished = true;
  });
  workers_.push_back({std::move(thread), std::move(finished)});
  return id;
}

}  // namespace murattal
