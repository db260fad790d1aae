#include "screens/screen_table.h"

#include <array>

#include "screens/screens.h"
#include "state/screen_states.h"

namespace murattal {

namespace {

constexpr std::array<ScreenEntry, 10> kScreens{{
    {kStateMain, menu_scr_screen, nullptr},
    {kStateAllSong, all_song_screen, all_song_limit},
    {kStateHistory, history_screen, history_limit},
    {kStateMorePlay, moreplay_screen, moreplay_limit},
    {kStateMyList, mylist_screen, mylist_limit},
    {kStateSongShow, song_show_screen, nullptr},
    {kStateSelectArtist, select_artist_screen, group_list_limit},
    {kStateSetting, setting_screen, nullptr},
    {kStateAbout, about_screen, nullptr},
    {kStateDownloadClean, download_clean_screen, group_list_limit},
}};

}  // namespace

const ScreenEntry* find_screen(std::string_view state) {
  for (const ScreenEntry& s : kScreens)
    if (s.state == state) return &s;
  return nullptr;
}

std::optional<double> scroll_limit(const Globals& g, const MainApp& m, const std::string& typed_text) {
  if (m.is_search && !typed_text.empty()) return m.count_song_search * kRowPitch;
  const ScreenEntry* s = find_screen(m.state);
  if (s == nullptr || s->scroll_limit == nullptr) return std::nullopt;
  return s->scroll_limit(g, m);
}

}  // namespace murattal
