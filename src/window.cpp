#include "window.h"

#include <iostream>

namespace murattal {

int run_window(const WindowOptions&) {
  std::cerr << "murattal: the window is not available yet; try --headless\n";
  return 1;
}

bool screenshot_png(const DrawList&, const std::vector<std::string>&, const std::string&) { return false; }

}  // namespace murattal
