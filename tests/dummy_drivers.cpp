// The unit tests never open a real window or sound device: SDL uses its dummy
// drivers unless the environment names others. The window's art cache goes to a
// folder of the test process, removed at its exit, never to the user's cache.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TestEnvironment {
 public:
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "murattal-test-cache-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      cache_ = pattern;
      setenv("XDG_CACHE_HOME", pattern.c_str(), 1);
    }
  }
  ~TestEnvironment() {
    std::error_code ec;
    if (!cache_.empty()) std::filesystem::remove_all(cache_, ec);
  }
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

 private:
  std::filesystem::path cache_;
};

const TestEnvironment kEnvironment;

}  // namespace
