// The all-songs screen, state "all_song".
#include <algorithm>

#include "screens/screens.h"

namespace murattal {

namespace {
constexpr int kRestingRows = 5;  // a short filtered list rests with five rows' room below it

int favourite_count(const Globals& g) {
  return static_cast<int>(std::count_if(g.fav.begin(), g.fav.end(), [](int f) { return f != 0; }));
}
}  // namespace

std::optional<double> all_song_limit(const Globals& g, const MainApp& m) {
  if (m.list_state == "fav") return (favourite_count(g) - kRestingRows) * kRowPitch;
  if (m.list_state == "downloaded") return (m.downloaded_count - kRestingRows) * kRowPitch;
  if (g.artist_selected == -1) return g.max_song * kRowPitch;
  const int s = g.artist_selected;
  if (s >= 0 && s < static_cast<int>(g.songer_i_start.size()))
    return (g.songer_i_end[s] - g.songer_i_start[s]) * kRowPitch;
  return std::nullopt;
}

}  // namespace murattal
