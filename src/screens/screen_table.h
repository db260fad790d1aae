// One entry per screen state: its name, its frame draw and its scroll limit. The
// main object's update and draw look the current state up here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screens/ui.h"

namespace murattal {

using ScrollLimit = std::optional<double> (*)(const Globals&, const MainApp&);

struct ScreenEntry {
  std::string_view state;
  void (*draw)(Ui&);
  ScrollLimit scroll_limit;  // nullptr: the last limit stays
};

// The entry of a state, nullptr for a state no screen knows.
const ScreenEntry* find_screen(std::string_view state);

// The scroll limit for this frame: an open search with typed text counts its
// matches on every screen, else the state's own limit; nullopt keeps the last one.
std::optional<double> scroll_limit(const Globals& g, const MainApp& m, const std::string& typed_text);

}  // namespace murattal
