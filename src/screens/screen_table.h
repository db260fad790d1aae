// One entry per screen state: its name in the dump, its frame draw, its scroll
// limit, its header title, where its back control leads and what leaving through
// it does. The main object's update and draw look the current state up here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screens/ui.h"

namespace murattal {

using ScrollLimit = std::optional<double> (*)(const Globals&, const MainApp&);

// Where a screen's back control leads.
enum class BackTo : std::uint8_t { nowhere, main, previous_state };

// The header's second line, right-aligned at x 500 under appTitle.
struct HeaderTitle {
  std::string Titles::*text = nullptr;  // nullptr: appTitle alone
  float y = 100;
  float scale = 1;
};

struct ScreenEntry {
  Screen screen;
  std::string_view name;     // the state's text, as the dump shows it
  void (*draw)(Ui&);
  ScrollLimit scroll_limit;  // nullptr: the last limit stays
  HeaderTitle title;
  BackTo back;
  void (*leave)(Ui&);        // what leaving through the back control does first
};

const ScreenEntry& screen_entry(Screen s);
inline std::string_view screen_name(Screen s) { return screen_entry(s).name; }

// The frame draw of the screen `ui.shown`. While a search is being typed,
// Escape only lowers the keyboard; the next Escape is the back control's.
void draw_screen(Ui& ui);

// The back control's action on the screen drawn: what leaving it does, then
// the state its back control leads to.
void go_back(Ui& ui);

// Leads to the all-songs screen, where a download's overlay shows, leaving the
// screen shown as its back control would; the player's back then leads there.
void show_all_songs(Ui& ui);

// The scroll limit for this frame: an open search with typed text counts its
// matches on every screen, else the state's own limit; nullopt keeps the last one.
std::optional<double> scroll_limit(const Globals& g, const MainApp& m, const std::string& typed_text);

}  // namespace murattal
