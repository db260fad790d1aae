// Helpers for the song-list tests: song files on disk, a list screen at rest,
// and what the draw list shows of the rows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../app/harness.h"
#include "catalogue/catalogue.h"

namespace murattal::testing {

// An empty file at the song's path: presence is all the rows look at. Needs the
// catalogue, so the app must have started.
inline void put_song(Harness& h, int song) {
  const auto file = h.dir() / song_path(h.app.g, song);
  std::filesystem::create_directories(file.parent_path());
  test::put(file, "");
}

// Puts the list at a scroll offset (it rests there: no spring between the ends).
inline void scroll_to(Harness& h, double y_slide) {
  h.m().slide.ysli = y_slide - 396;
  h.frames(1);
}

// The main menu, a tap on one of its list buttons, and the list at its top
// (_y_slide 396; the spring alone only comes close).
inline void open_list(Harness& h, float button_y) {
  h.to_main_menu();
  h.tap(300, button_y);
  h.frames(60);
  scroll_to(h, 396);
}
inline void open_all_songs(Harness& h) { open_list(h, 400); }

inline std::vector<DrawItem> drawn(const Harness& h, const std::string& image) {
  std::vector<DrawItem> out;
  for (const DrawItem& d : h.app.draw_list().items())
    if (d.op == DrawItem::Op::image && d.name == image) out.push_back(d);
  return out;
}

inline std::vector<DrawItem> texts_at_x(const Harness& h, float x) {
  std::vector<DrawItem> out;
  for (const DrawItem& d : h.app.draw_list().items())
    if (d.op == DrawItem::Op::text && d.x == x) out.push_back(d);
  return out;
}

// The display names of the rows drawn, top to bottom (they end at x 510).
inline std::vector<std::string> row_names(const Harness& h) {
  std::vector<std::string> out;
  for (const DrawItem& d : texts_at_x(h, 510)) out.push_back(d.text);
  return out;
}

inline std::vector<std::string> names_of(const Harness& h, const std::vector<int>& songs) {
  std::vector<std::string> out;
  for (int s : songs) out.push_back(h.app.g.song_audio_name[s]);
  return out;
}

}  // namespace murattal::testing
