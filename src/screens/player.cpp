// The player screen, state "songShow": the playing song with its picture, name,
// group, progress and times; back, favourite, repeat, my list, pause, next,
// previous and seeking; and the end-of-track rule, applied in every frame.
#include <algorithm>

#include "ads/ads.h"
#include "catalogue/catalogue.h"
#include "input/touch.h"
#include "playback/audio_adapter.h"
#include "screens/controls.h"
#include "screens/screens.h"
#include "screens/song_row.h"
#include "screens/screen_table.h"
#include "store/playlists.h"
#include "store/settings.h"
#include "text/time_texts.h"

namespace murattal {

namespace {

constexpr float kOverlayExtra = 0.2f;
constexpr float kPictureX = 16, kPictureY = 174;
constexpr float kHalf = 50;  // every control's box reaches 50 units around its image
constexpr float kFavX = 620, kRepeatX = 520, kMylistX = 420, kTopY = 110;
constexpr float kPauseX = 352, kNextX = 502, kPreviousX = 202, kBottomY = 1060;

// The seek bar as drawn, its box, and the wider bar a tap is measured on: 525
// wide and centred on the canvas, so it starts at 97.5, 7.5 right of the drawn one.
constexpr float kBarX = 90, kBarWidth = 525, kBarTop = 752, kBarBottom = 764, kKnobY = 757;
constexpr Box kSeekBox{90, 737, 615, 767};
constexpr float kMeasureLeft = (kCanvasWidth - kBarWidth) / 2;

constexpr float kNameY = 870, kGroupY = 930, kGroupScale = 0.8f;
constexpr float kElapsedX = 50, kRemainingX = 652, kTimeY = 742;
// The times are drawn smaller than the clock, so that even "62:06" stays clear
// of the bar's ends and of the canvas edge.
constexpr float kTimeScale = 0.7f;

// The end-of-track rule: only past this many seconds, within the last second.
constexpr double kEndRuleStart = 5;
constexpr double kEndWindow = 1;

Box around(float x, float y) { return murattal::around(x, y, kHalf); }

double position(Ui& ui) { return track_position(ui.platform, ui.m.audio); }

void set_position(Ui& ui, double seconds) { set_track_position(ui.platform, ui.m.audio, seconds); }

// The song indices next and previous walk through: every song with all groups
// selected, otherwise the songs of the group the playing song was started from.
struct Range {
  int first, last;
};

Range track_range(const Ui& ui) {
  const Globals& g = ui.g;
  const Range all{0, std::max(g.max_song, 0)};
  if (g.artist_selected == -1) return all;
  const int group = ui.m.current_artist;
  if (group < 0 || group >= static_cast<int>(g.songer_i_start.size()) ||
      group >= static_cast<int>(g.songer_i_end.size()))
    return all;  // no group to walk through: the whole catalogue instead
  const Range r{g.songer_i_start[group], g.songer_i_end[group] - 1};
  return r.last < r.first ? all : r;
}

void change_track(Ui& ui, bool forward) {
  MainApp& m = ui.m;
  const Range r = track_range(ui);
  int& i = m.selected_song_i;
  if (forward)
    i = i < r.last ? i + 1 : r.first;
  else
    i = i > r.first ? i - 1 : r.last;
  m.length = -1;
  m.rate = 0;
  m.pause = 0;
  e_stop(ui.platform);
  if (song_present(ui, i)) {
    e_play(ui.platform, m.audio, m.timers, (ui.workdir / song_path(ui.g, i)).string());
  } else {
    e_stop(ui.platform);
    m.state = Screen::main;
  }
}

void favourite_star(Ui& ui) {
  const int i = ui.m.selected_song_i;
  ui.draw.image("fav_spr", is_favourite(ui.g, i) ? 1 : 0, kFavX, kTopY);
  if (tapped(ui, around(kFavX, kTopY))) toggle_favourite(ui.g, ui.workdir, i);
}

void repeat_toggle(Ui& ui) {
  MainApp& m = ui.m;
  ui.draw.image("repeat_spr", m.audio_repeat != 0 ? 1 : 0, kRepeatX, kTopY);
  if (!tapped(ui, around(kRepeatX, kTopY))) return;
  m.audio_repeat = m.audio_repeat != 0 ? 0 : 1;
  write_audio_repeat(ui.workdir, m.audio_repeat);
}

void mylist_toggle(Ui& ui) {
  MainApp& m = ui.m;
  ui.draw.image("mylist_spr", m.mylist_is_added != 0 ? 1 : 0, kMylistX, kTopY);
  if (!tapped(ui, around(kMylistX, kTopY))) return;
  m.mylist_is_added = m.mylist_is_added != 0 ? 0 : 1;
  playlist_mylist_add(ui.g, ui.workdir, song_path(ui.g, m.selected_song_i), m.mylist_is_added);
  write_mylist_flag(ui.workdir, m.mylist_is_added);
}

void pause_toggle(Ui& ui) {
  MainApp& m = ui.m;
  m.pause = m.pause != 0 ? 0 : 1;
  if (m.pause != 0) {
    show_promo(ui.g, ui.platform);
    pause_track(ui.platform, m.audio);
  } else {
    resume_track(ui.platform, m.audio);
  }
}

// On a desktop, Space (while the text keyboard is down) and the play/pause
// media key act as a tap on the pause control, the other media keys as next and previous.
void pause_button(Ui& ui) {
  ui.draw.image("pause_spr", ui.m.pause != 0 ? 1 : 0, kPauseX, kBottomY);
  if (tapped(ui, around(kPauseX, kBottomY)) || ui.keyboard.pressed(Key::space) ||
      ui.keyboard.pressed(Key::media_play))
    pause_toggle(ui);
}

void next_button(Ui& ui) {
  ui.draw.image("next_spr", 0, kNextX, kBottomY);
  if (tapped(ui, around(kNextX, kBottomY)) || ui.keyboard.pressed(Key::media_next)) change_track(ui, true);
}

void previous_button(Ui& ui) {
  ui.draw.image("next_spr", 0, kPreviousX, kBottomY, -1, 1);
  if (tapped(ui, around(kPreviousX, kBottomY)) || ui.keyboard.pressed(Key::media_prev))
    change_track(ui, false);
}

// Repeats the track from its start, or with repeat off stops and shows the main menu.
void end_of_track(Ui& ui, double pos) {
  MainApp& m = ui.m;
  if (!(m.length > -1 && pos > kEndRuleStart && pos >= m.length - kEndWindow)) return;
  if (m.audio_repeat != 0) {
    set_position(ui, 0);
  } else {
    e_stop(ui.platform);
    m.MainSC = 0;
    m.state = Screen::main;
  }
}

// A tap seeks to its fraction of the measuring bar; never before the start,
// which a tap left of 97.5 or one before the length is known would ask for.
void seek_bar(Ui& ui) {
  MainApp& m = ui.m;
  // A position read a little past the length never draws the fill past the bar.
  const auto rate = static_cast<float>(std::clamp(m.rate, 0.0, 1.0));
  ui.draw.roundrect(kBarX, kBarTop, kBarX + kBarWidth, kBarBottom, m.col_audio2);
  ui.draw.roundrect(kBarX, kBarTop, kBarX + kBarWidth * rate, kBarBottom, m.col_audio);
  ui.draw.image("knob_spr", 0, kBarX + kBarWidth * rate, kKnobY);
  if (!tapped(ui, kSeekBox)) return;
  const double fraction = (ui.touch.x - kMeasureLeft) / kBarWidth;
  set_position(ui, m.length > 0 ? std::max(0.0, fraction * m.length) : 0.0);
}

void texts(Ui& ui, double pos) {
  const MainApp& m = ui.m;
  if (!(m.length > -1)) return;
  const int i = m.selected_song_i;
  if (i >= 0 && i < static_cast<int>(ui.g.song_audio_name.size()))
    ui.draw.text(ui.g.song_audio_name[i], kCanvasWidth / 2, kNameY, HAlign::center, VAlign::middle, 1, 1,
                 m.col2);
  ui.draw.text(get_artist_name(ui.g, i), kCanvasWidth / 2, kGroupY, HAlign::center, VAlign::middle,
               kGroupScale, kGroupScale, m.songer_text_col);
  // The remaining time never reads below zero (a length of 0 shows "0:00").
  const double left = std::max(0.0, m.length - pos);
  ui.draw.text(get_realtimer(pos * kFrameRate, kFrameRate), kElapsedX, kTimeY, HAlign::center,
               VAlign::middle, kTimeScale, kTimeScale, m.col, 1, FontId::number);
  ui.draw.text(get_realtimer(left * kFrameRate, kFrameRate), kRemainingX, kTimeY, HAlign::center,
               VAlign::middle, kTimeScale, kTimeScale, m.col, 1, FontId::number);
}

}  // namespace

void song_show_screen(Ui& ui) {
  MainApp& m = ui.m;
  fade_in_music(m);
  draw_overlay(ui, kOverlayExtra);
  ui.draw.image("music_spr", 0, kPictureX, kPictureY, 1, 1,
                static_cast<float>(m.alpha_music * m.app_alpha) + kOverlayExtra);
  clock_and_network(ui);
  // A length of 0 (a track that gave none) shows no progress rather than dividing by it.
  if (m.length > -1) m.rate = m.length > 0 ? position(ui) / m.length : 0;
  if (back_pressed(ui, kBackX, kBackY)) go_back(ui);
  favourite_star(ui);
  repeat_toggle(ui);
  mylist_toggle(ui);
  pause_button(ui);
  next_button(ui);
  previous_button(ui);
  const double pos = position(ui);
  end_of_track(ui, pos);
  seek_bar(ui);
  texts(ui, pos);
}

}  // namespace murattal
