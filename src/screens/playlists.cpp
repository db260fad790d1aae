// The three playlist screens: recently played (with the time since each play),
// most played and my list. Each lists its table's rows as song rows.
#include <algorithm>
#include <cmath>

#include "screens/controls.h"
#include "screens/screen_table.h"
#include "screens/screens.h"
#include "screens/song_row.h"
#include "text/time_texts.h"

namespace murattal {

namespace {

constexpr float kAgoX = 500, kAgoDy = 40, kAgoXScale = 0.5f, kAgoFlat = 0.5f, kAgoAlpha = 0.7f;

// The song a played-table row points at: column 2 when it holds a whole number
// in the catalogue, else -1 (never played, or not a song of this build).
int played_song(const Globals& g, const PlaylistTable& t, int row) {
  if (!t.is_number(2, row)) return -1;
  const double song = t.number(2, row);
  if (song < 0 || song > g.max_song || song != std::floor(song)) return -1;
  return static_cast<int>(song);
}

// A my-list row is its song, listed while its flag (column 1) is 1.
int mylist_song(const Globals& g, const PlaylistTable& t, int row) {
  if (row > g.max_song || !t.is_number(1, row) || t.number(1, row) != 1) return -1;
  return row;
}

// The time since the play of a row, under the row; left out while its grow-in
// scale is not yet above 0.
void elapsed_time(Ui& ui, const PlaylistTable& t, int row, double y) {
  const float yscale = static_cast<float>(ui.m.MainSC) - kAgoFlat;
  if (yscale <= 0) return;
  const double seconds = datetime_diff(ui.platform.now(), t.number(1, row));
  ui.draw.text(message_datetime(seconds), kAgoX, static_cast<float>(y + kAgoDy), HAlign::right, VAlign::middle,
               kAgoXScale, yscale, ui.m.songer_text_col, kAgoAlpha);
  ui.draw.changes_after(message_datetime_holds_for(seconds));
}

struct Playlist {
  PlaylistTable Globals::*table;
  int Globals::*size;
  int MainApp::*listed;
  int (*song_of)(const Globals&, const PlaylistTable&, int row);
  bool with_elapsed_time;  // recently played: also draws the header before its search control
};

void playlist_screen(Ui& ui, const Playlist& p) {
  const PlaylistTable& t = ui.g.*(p.table);
  draw_overlay(ui);
  RowLayout rows(ui);
  int listed = 0;
  const int size = std::min(ui.g.*(p.size), t.height());
  for (int row = 0; row < size; ++row) {
    const int song = p.song_of(ui.g, t, row);
    if (song < 0) continue;
    const double y = rows.next_y();
    const RowReport report = rows.add(song);
    // Outside a search every listed row has its time, drawn or not; in a search
    // only a drawn row does, so no time stands under a row that is not there.
    if (p.with_elapsed_time && (!ui.m.is_search || report.drawn)) elapsed_time(ui, t, row, y);
    if (report.tap == RowTap::play) show_player(ui);
    ++listed;
  }
  rows.finish();
  ui.m.*(p.listed) = listed;
  const auto search = [&ui] {
    if (ui.m.slide._y_slide > kHeaderControlsShown) search_button(ui, false);
  };
  if (!p.with_elapsed_time) search();
  ui.draw.image("header_spr", 0, 0, 0);
  if (back_pressed(ui, kBackX, kBackY)) go_back(ui);
  draw_header_lines(ui);
  if (p.with_elapsed_time) search();
}

}  // namespace

void history_screen(Ui& ui) {
  playlist_screen(ui, {&Globals::play_list_history, &Globals::history_list_size, &MainApp::history_length,
                       played_song, true});
}

void moreplay_screen(Ui& ui) {
  playlist_screen(ui, {&Globals::play_list_moreplaying, &Globals::moreplaying_size, &MainApp::moreplay_length,
                       played_song, false});
}

void mylist_screen(Ui& ui) {
  playlist_screen(ui,
                  {&Globals::play_list_mylist, &Globals::mylist_size, &MainApp::mylist_length, mylist_song, false});
}

std::optional<double> history_limit(const Globals&, const MainApp& m) { return m.history_length * kRowPitch; }
std::optional<double> moreplay_limit(const Globals&, const MainApp& m) { return m.moreplay_length * kRowPitch; }
std::optional<double> mylist_limit(const Globals&, const MainApp& m) { return m.mylist_length * kRowPitch; }

}  // namespace murattal
