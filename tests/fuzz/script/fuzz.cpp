// The headless script reader on any bytes: the whole app runs the script in a
// fresh temporary working directory, with tight bounds on frames and file sizes so
// that every input stays quick; no screenshots, so nothing is written elsewhere.
#include <sstream>

#include "app/headless.h"
#include "fuzz.h"

using namespace murattal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream script{std::string(fuzz::bytes(data, size))};
  std::ostringstream out, err;
  HeadlessOptions options;  // no workdir: a temporary one, removed after the run
  options.limits.frames_per_command = 400;
  options.limits.total_frames = 800;
  options.limits.file_bytes = 1 << 16;
  const int status = run_headless_script(script, options, nullptr, out, err);
  fuzz::check(status >= 0 && status <= 2, "exit status 0, 1 or 2");
  fuzz::check(status == 0 || !err.str().empty(), "a failing script says why");
  return 0;
}
