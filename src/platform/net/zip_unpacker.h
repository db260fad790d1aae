// The real unpacking: zip archives read with libzip, entry by entry and in
// chunks, through the checks of store/archive.h. Either on a worker thread
// (the window, and headless with the real network, so the frame thread keeps
// drawing, with progress events) or inside the call (headless on the simulated
// network, so a run is deterministic: only the result); both post to the sink.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/archive.h"
#include "platform/services.h"

namespace murattal {

// A libzip archive as an ArchiveReader; null when it cannot be opened or is not
// a regular file.
std::unique_ptr<ArchiveReader> open_zip_file(const std::filesystem::path& archive);
std::unique_ptr<ArchiveReader> open_zip_bytes(std::string bytes);

class ZipUnpacker final : public Unzipper {
 public:
  enum class Mode { worker, in_call };
  explicit ZipUnpacker(Mode mode, double progress_interval = 1.0 / 60);
  // Stops unpackings still running at their next chunk and waits for them.
  ~ZipUnpacker() override;
  ZipUnpacker(const ZipUnpacker&) = delete;
  ZipUnpacker& operator=(const ZipUnpacker&) = delete;

  void attach(std::shared_ptr<EventSink> sink) override;
  std::optional<std::vector<ArchiveEntry>> list(const std::filesystem::path& archive) override;
  int unzip(const UnzipRequest& request) override;
  void cancel(int id) override;

 private:
  struct Job;
  void run(Job& job);

  Mode mode_;
  double progress_interval_;  // seconds between progress events of a worker
  std::mutex mutex_;
  std::shared_ptr<EventSink> sink_;
  std::vector<std::unique_ptr<Job>> jobs_;
  std::atomic<bool> stopping_{false};
  int next_id_ = 0;
};

}  // namespace murattal
