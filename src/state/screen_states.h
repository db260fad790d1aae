// The screen states of Main_app_obj's `state` and of `previous_state`, and the
// list filters of `list_state`. Their texts, as the dump shows them, stand in the
// screen table and in the dump, the only places that write them out.
#pragma once

#include <cstdint>

namespace murattal {

enum class Screen : std::uint8_t {
  none,  // "": `previous_state` until a list is chosen; a back control then leads to it
  main,
  all_song,
  history_latest,
  moreplay_playlist,
  mylist_playlist,
  songShow,
  select_artist,
  setting,
  about,
  download_clean,
};
inline constexpr int kScreenCount = static_cast<int>(Screen::download_clean) + 1;

enum class ListFilter : std::uint8_t { all, fav, downloaded };

}  // namespace murattal
