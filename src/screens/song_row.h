// The song row every song list draws, and the one layout rule the lists share.
// Called by the all-songs and playlist screens in their frame draw; the row tests
// its file on every call, so a file copied in by hand shows at once.
#pragma once

#include <cstdint>
#include <string>

#include "screens/ui.h"

namespace murattal {

// Row centres strictly between these are drawn.
inline constexpr double kRowBandTop = 200, kRowBandBottom = 1100;

// True when a file exists at the song's path in the working directory.
bool song_present(const Ui& ui, int song);

// What a tap on a drawn row asks of its list.
enum class RowTap : std::uint8_t {
  none,
  play,      // a present song: its playback has started; the list opens the player
  download,  // a missing song: the list may start its group's download
};
struct RowReport {
  bool drawn = false;  // y lay in the band and the song passed the search
  RowTap tap = RowTap::none;
};

// Draws the row of a song centred at y and reports a tap on it. A tap on a
// present song also runs the play steps (playlists, playback, banner) before the
// row is drawn, so the row grows in from that frame on. Nothing is drawn outside
// the band or for a song the search rejects.
RowReport Draw_audio_button(Ui& ui, double y, int song);

// What a list does when a row started its song: the player, with the keyboard
// down (the search and its text stay for the way back) and the speed presets closed.
void show_player(Ui& ui);

// Lays a list's candidates out as song rows, one pitch apart from the scroll
// offset down. Outside search mode every candidate takes a place; in search mode
// only the songs that match do, whether their row lies in the band or not, so
// matches keep their places once the first one scrolls out of view.
class RowLayout {
 public:
  explicit RowLayout(Ui& ui) : ui_(ui) {}
  // Centre of the next candidate's row.
  double next_y() const;
  // One candidate: its row at the next place, if it takes one, and what the row reported.
  RowReport add(int song);
  // Stores the matches in count_song_search.
  void finish();

 private:
  Ui& ui_;
  double offset_ = 0;
  int matches_ = 0;
};

}  // namespace murattal
