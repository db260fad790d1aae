// Helpers shared by the tests: a fresh working folder per test, whole-file reads
// and writes that bypass the code under test, the catalogue, and fixture paths.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "state/globals.h"
#include "catalogue/catalogue.h"

namespace murattal::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "murattal-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // A test may have made the folder read-only; give it back before removing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void put(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Root ignores permission bits, so a read-only folder does not stop its writes.
// Sets an environment variable for the life of the object, then puts back what
// it was (or removes it), so no later test in the process sees the change.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Polls done every 10 ms until it holds or bound_seconds pass; gives whether it held.
inline bool wait_for(const std::function<bool()>& done, double bound_seconds = 10) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound_seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline bool running_as_root() { return ::geteuid() == 0; }

// Globals holding the build's catalogue, as start-up leaves them.
inline Globals with_catalogue() {
  Globals g;
  CatalogueCounters c;
  define_all_songs(g, c);
  g.max_song = c.i - 1;
  return g;
}

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(MURATTAL_TEST_DIR) / "fixtures" / name;
}

// The app's art folder in the source tree.
inline std::filesystem::path assets_dir() { return std::filesystem::path(MURATTAL_TEST_DIR) / ".." / "assets"; }

// The text holds part somewhere.
inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace murattal::test
