#include "screens/screen_table.h"

#include <array>
#include <cassert>

#include "ads/ads.h"
#include "input/scroller.h"
#include "input/touch.h"
#include "screens/screens.h"

namespace murattal {

namespace {

// Leaving a screen: the banner hidden, playback stopped with the song's place
// kept, the scroller reset and put back where the list was when a row opened the
// player, the rows growing in anew, the keyboard down. The search and its text stay.
void leave_screen(Ui& ui) {
  remove_banner(ui.g, ui.platform);
  playback_stop(playback(ui));
  slide_ini(ui.m.slide);
  ui.m.slide.ysli = ui.m.previous_ysli;
  ui.m.MainSC = 0;
  keyboard_hide(ui.keyboard);
}

// Leaving the player also offers an interstitial, before anything else.
void leave_player(Ui& ui) {
  show_promo(ui.g, ui.platform);
  leave_screen(ui);
}

constexpr std::array<ScreenEntry, kScreenCount> kScreens{{
    {Screen::none, "", unknown_state_screen, nullptr, {}, BackTo::main, leave_screen},
    {Screen::main, "main", menu_scr_screen, nullptr, {}, BackTo::nowhere, nullptr},
    {Screen::all_song, "all_song", all_song_screen, all_song_limit, {&Titles::all_title, 90, 0.8f}, BackTo::main,
     leave_screen},
    {Screen::history_latest, "history_latest", history_screen, history_limit, {&Titles::history_title},
     BackTo::main, leave_screen},
    {Screen::moreplay_playlist, "moreplay_playlist", moreplay_screen, moreplay_limit, {&Titles::freq_title},
     BackTo::main, leave_screen},
    {Screen::mylist_playlist, "mylist_playlist", mylist_screen, mylist_limit, {&Titles::my_list_title},
     BackTo::main, leave_screen},
    {Screen::songShow, "songShow", song_show_screen, nullptr, {}, BackTo::previous_state, leave_player},
    {Screen::select_artist, "select_artist", select_artist_screen, group_list_limit,
     {&Titles::select_songer_title}, BackTo::previous_state, leave_screen},
    {Screen::setting, "setting", setting_screen, nullptr, {&Titles::setting_title}, BackTo::main, leave_screen},
    {Screen::about, "about", about_screen, nullptr, {&Titles::about_title}, BackTo::main, leave_screen},
    {Screen::download_clean, "download_clean", download_clean_screen, group_list_limit,
     {&Titles::clean_download_title}, BackTo::main, leave_screen},
}};

constexpr bool in_enum_order() {
  for (int i = 0; i < kScreenCount; ++i)
    if (static_cast<int>(kScreens[i].screen) != i) return false;
  return true;
}
static_assert(in_enum_order(), "the screen table lists the screens in the enum's order");

}  // namespace

const ScreenEntry& screen_entry(Screen s) { return kScreens[static_cast<std::size_t>(s)]; }

void draw_screen(Ui& ui) {
  // While a search is being typed, Escape first lowers the keyboard; the next one
  // is the back control's. Taken before the screen draws, so it holds whichever
  // control a screen draws first.
  if (ui.escape && ui.m.is_search && ui.keyboard.is_up()) {
    keyboard_hide(ui.keyboard);
    ui.escape = false;
  }
  screen_entry(ui.shown).draw(ui);
}

void go_back(Ui& ui) {
  const ScreenEntry& s = screen_entry(ui.shown);
  assert(s.back != BackTo::nowhere && "a screen without a back control went back");
  if (s.back == BackTo::nowhere) return;
  s.leave(ui);
  ui.m.state = s.back == BackTo::main ? Screen::main : ui.g.previous_state;
}

void show_all_songs(Ui& ui) {
  const ScreenEntry& s = screen_entry(ui.shown);
  if (ui.shown != Screen::all_song && s.leave != nullptr) s.leave(ui);
  ui.g.previous_state = Screen::all_song;
  ui.m.state = Screen::all_song;
}

std::optional<double> scroll_limit(const Globals& g, const MainApp& m, const std::string& typed_text) {
  if (m.is_search && !typed_text.empty()) return m.count_song_search * kRowPitch;
  const ScreenEntry& s = screen_entry(m.state);
  if (s.scroll_limit == nullptr) return std::nullopt;
  return s.scroll_limit(g, m);
}

}  // namespace murattal
