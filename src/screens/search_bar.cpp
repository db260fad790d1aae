// The search bar of the song lists: the search icon that opens it, the echo of
// the typed text, the exit control, and the prefix match the song rows ask.
#include <cstddef>

#include "input/touch.h"
#include "screens/controls.h"
#include "screens/screens.h"
#include "text/shaper.h"
#include "text/utf8.h"

namespace murattal {

namespace {

constexpr std::size_t kSearchLimit = 10;  // characters of typed text kept
constexpr float kIconTop = 186, kIconBottom = 300, kIconWidth = 120;
constexpr float kEchoDx = -10, kEchoY = 240, kEchoScale = 0.6f;
constexpr float kExitDx1 = -245, kExitDx2 = -55, kExitTop = 185, kExitBottom = 225;

}  // namespace

void keyboard_string_limit(Keyboard& k, std::size_t limit) {
  std::string& text = k.typed_text();
  std::size_t i = 0;
  for (std::size_t n = 0; n < limit && i < text.size(); ++n) utf8_decode_next(text, i);
  text.resize(i);
}

bool searching_scr(const Ui& ui, int song) {
  if (!ui.m.is_search) return true;
  const auto& names = ui.g.song_audio_name_for_search;
  if (song < 0 || song >= static_cast<int>(names.size())) return false;
  const std::string& typed = ui.keyboard.typed_text();
  const std::string& name = names[song];
  // Comparing bytes compares the leading characters: both texts are UTF-8, and
  // "_" and " " are one byte each.
  if (typed.size() > name.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i)
    if ((name[i] == '_' ? ' ' : name[i]) != typed[i]) return false;
  return true;
}

void search_button(Ui& ui, bool left) {
  MainApp& m = ui.m;
  const float x0 = left ? 250 : 600;
  const Box icon{x0, kIconTop, x0 + kIconWidth, kIconBottom};
  ui.draw.image("search_spr", over(ui, icon) ? 1 : 0, x0, kIconTop);
  if (list_tapped(ui, icon)) {
    keyboard_show(ui.keyboard);
    ui.keyboard.typed_text().clear();
    m.is_search = true;
    m.count_song_search = 0;
  }
  if (!m.is_search) return;
  keyboard_string_limit(ui.keyboard, kSearchLimit);
  ui.draw.text(utf8_support(ui.keyboard.typed_text()), x0 + kEchoDx, kEchoY, HAlign::right, VAlign::middle,
               kEchoScale, kEchoScale, m.select_songer_color);
  const Box exit{x0 + kExitDx1, kExitTop, x0 + kExitDx2, kExitBottom};
  ui.draw.image("exit_search_spr", over(ui, exit) ? 1 : 0, exit.x1, exit.y1);
  if (tapped(ui, exit)) {
    m.is_search = false;
    ui.keyboard.typed_text().clear();
    keyboard_hide(ui.keyboard);
  }
  if (Keyboard_ReturnKey_pressed(ui.keyboard)) keyboard_hide(ui.keyboard);
}

}  // namespace murattal
