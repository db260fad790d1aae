// The song row every song list draws, and the one layout rule the lists share.
// Called by the all-songs and playlist screens in their frame draw; the row tests
// its file on every call, so a file copied in by hand shows at once.
#pragma once

#include <string>

#include "screens/ui.h"

namespace murattal {

// Row centres strictly between these are drawn.
inline constexpr double kRowBandTop = 200, kRowBandBottom = 1100;

// True when a file exists at the song's path in the working directory.
bool song_present(const Ui& ui, int song);

// Draws the row of a song centred at y and acts on a tap on it: a present song
// plays, a missing one starts its group's download (all-songs screen only). True
// when y lies in the band and the song passes the search; false draws nothing.
bool Draw_audio_button(Ui& ui, double y, int song);

// Lays a list's candidates out as song rows, one pitch apart from the scroll
// offset down. Outside search mode every candidate takes a place; in search mode
// only the songs that match do, whether their row lies in the band or not, so
// matches keep their places once the first one scrolls out of view.
class RowLayout {
 public:
  explicit RowLayout(Ui& ui) : ui_(ui) {}
  // Centre of the next candidate's row.
  double next_y() const;
  // One candidate: its row at the next place. True when it took that place.
  bool add(int song);
  // Stores the matches in count_song_search.
  void finish();

 private:
  Ui& ui_;
  double offset_ = 0;
  int matches_ = 0;
};

}  // namespace murattal
