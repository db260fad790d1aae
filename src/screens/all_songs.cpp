// The all-songs screen, state "all_song": the catalogue as song rows for the
// selected group or all groups, narrowed by the filter tabs and the search.
#include <array>
#include <cassert>
#include <utility>

#include "catalogue/catalogue.h"
#include "download/download.h"
#include "screens/controls.h"
#include "screens/screen_table.h"
#include "screens/screens.h"
#include "screens/song_row.h"
#include "store/settings.h"

namespace murattal {

namespace {

constexpr int kRestingRows = 5;        // a short filtered list rests with five rows' room below it
constexpr float kPickerX = 600, kPickerTop = 186, kPickerBottom = 300;
constexpr float kLabelX = 600, kLabelY = 240, kLabelScale = 0.75f;
// A tab's art is drawn the size of the box it answers; its label ends 10 units
// short of the art's right end.
constexpr float kTabTop = 120, kTabWidth = 154, kTabHeight = 46;
constexpr float kTabLabelDx = 143, kTabLabelY = 140, kTabLabelScale = 0.9f, kTabLabelAlpha = 0.7f;

struct Tab {
  float left;
  ListFilter filter;
  std::string Titles::*label;
};
constexpr std::array<Tab, 3> kTabs{{
    {9, ListFilter::all, &Titles::all_title},
    {179, ListFilter::fav, &Titles::fav_title},
    {349, ListFilter::downloaded, &Titles::download_title},
}};

void group_picker(Ui& ui) {
  const Box b{kPickerX, kPickerTop, kCanvasWidth, kPickerBottom};
  ui.draw.image("select_artist_spr", over(ui, b) ? 1 : 0, b.x1, b.y1);
  if (list_tapped(ui, b)) ui.m.state = Screen::select_artist;
}

// The selected group, -1 for all groups. The selection is read back in range and
// set only to a group of the catalogue, so anything else is a bug.
int selected_group(const Globals& g) {
  const int s = g.artist_selected;
  assert((s == -1 || valid_group(g, s)) && "the group selection names a group of the catalogue");
  return s;
}

void group_label(Ui& ui) {
  const int s = selected_group(ui.g);
  ui.draw.text(s == -1 ? ui.m.titles.all_title : ui.g.artist_selected_name[s], kLabelX, kLabelY, HAlign::right,
               VAlign::middle, kLabelScale, kLabelScale, ui.m.select_songer_color);
}

// The selected group's songs, or every group's; end exclusive.
std::pair<int, int> song_range(const Globals& g) {
  const int s = selected_group(g);
  if (s != -1) return {g.songer_i_start[s], g.songer_i_end[s]};
  assert(valid_group(g, 0) && valid_group(g, g.max_artist - 1) && "the main scene runs over a whole catalogue");
  return {g.songer_i_start[0], g.songer_i_end[g.max_artist - 1]};
}

bool passes_filter(const Ui& ui, int song) {
  switch (ui.m.list_state) {
    case ListFilter::fav: return is_favourite(ui.g, song);
    case ListFilter::downloaded: return song_present(ui, song);
    case ListFilter::all: break;
  }
  return true;
}

void song_rows(Ui& ui) {
  const auto [first, end] = song_range(ui.g);
  RowLayout rows(ui);
  for (int song = first; song < end; ++song) {
    if (!passes_filter(ui, song)) continue;
    const RowReport row = rows.add(song);
    if (row.tap == RowTap::play) show_player(ui);
    if (row.tap == RowTap::download) start_download(ui.m, ui.platform, get_current_artist(ui.g, song));
  }
  rows.finish();
}

int count_downloaded(const Ui& ui) {
  int n = 0;
  for (int song = 0; song <= ui.g.max_song; ++song) n += song_present(ui, song);
  return n;
}

void filter_tabs(Ui& ui) {
  MainApp& m = ui.m;
  for (const Tab& t : kTabs) {
    const Box b{t.left, kTabTop, t.left + kTabWidth, kTabTop + kTabHeight};
    ui.draw.image("tab_spr", m.list_state == t.filter ? 1 : 0, b.x1, b.y1);
    ui.draw.text(m.titles.*(t.label), t.left + kTabLabelDx, kTabLabelY, HAlign::right, VAlign::middle,
                 kTabLabelScale, kTabLabelScale, kWhite, kTabLabelAlpha);
    if (!list_tapped(ui, b)) continue;
    if (t.filter == ListFilter::downloaded) m.downloaded_count = count_downloaded(ui);
    m.list_state = t.filter;
  }
}

}  // namespace

void all_song_screen(Ui& ui) {
  MainApp& m = ui.m;
  draw_overlay(ui);
  if (m.slide._y_slide > kHeaderControlsShown) {
    group_picker(ui);
    group_label(ui);
    search_button(ui, true);
  }
  if (m.downloading == 0) song_rows(ui);
  // Two back controls, the first under the header image; a tap in both, or
  // Escape, goes back once.
  bool back = back_pressed(ui, 20, 10);
  ui.draw.image("header_spr", 0, 0, 0);
  if (m.downloading == 0) filter_tabs(ui);
  download_overlay(ui);
  back = back_pressed(ui, 67, 50) || back;
  if (back) go_back(ui);
  draw_header_lines(ui);
}

std::optional<double> all_song_limit(const Globals& g, const MainApp& m) {
  if (m.list_state == ListFilter::fav) return (favourite_count(g) - kRestingRows) * kRowPitch;
  if (m.list_state == ListFilter::downloaded) return (m.downloaded_count - kRestingRows) * kRowPitch;
  const int s = selected_group(g);
  if (s == -1) return g.max_song * kRowPitch;
  return (g.songer_i_end[s] - g.songer_i_start[s]) * kRowPitch;
}

}  // namespace murattal
