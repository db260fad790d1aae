// The real unpacking: zip archives read with libzip, entry by entry and in
// chunks, through the checks of store/archive.h. Either on a worker thread
// (the window, and headless with the real network, so the frame thread keeps
// drawing) or inside the call (headless on the simulated network, so a run is
// deterministic); the result is posted to the attached sink.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/archive.h"
#include "platform/services.h"

namespace murattal {

// A libzip archive as an ArchiveReader; null when it cannot be opened.
std::unique_ptr<ArchiveReader> open_zip_file(const std::filesystem::path& archive);
std::unique_ptr<ArchiveReader> open_zip_bytes(std::string bytes);

class ZipUnpacker final : public Unzipper {
 public:
  enum class Mode { worker, in_call };
  explicit ZipUnpacker(Mode mode) : mode_(mode) {}
  // Stops unpackings still running at their next chunk and waits for them.
  ~ZipUnpacker() override;
  ZipUnpacker(const ZipUnpacker&) = delete;
  ZipUnpacker& operator=(const ZipUnpacker&) = delete;

  void attach(std::shared_ptr<EventSink> sink) override;
  int unzip(const std::filesystem::path& archive, const std::filesystem::path& dir,
            const std::string& subfolder) override;

 private:
  Mode mode_;
  std::mutex mutex_;
  std::shared_ptr<EventSink> sink_;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::vector<Worker> workers_;
  std::atomic<bool> stopping_{false};
  int next_id_ = 0;
};

}  // namespace murattal
