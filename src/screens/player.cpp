// The player screen, state "songShow": the playing song with its picture, name,
// group, progress and times; back, favourite, repeat, my list, pause, next,
// previous and seeking, the listening row (speed, sleep timer, continuous play),
// all through the playback controller, whose frame step applies the end-of-track rule.
#include <algorithm>

#include "ads/ads.h"
#include "catalogue/catalogue.h"
#include "input/touch.h"
#include "playback/controller.h"
#include "screens/controls.h"
#include "screens/listening_row.h"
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
// The times, at full size, stand under the bar's two ends, clear of the knob
// (down to 775) and of the name: even "62:06" fits beside the bar nowhere else.
constexpr float kElapsedX = kBarX, kRemainingX = kBarX + kBarWidth, kTimeY = 800;

Box around(float x, float y) { return murattal::around(x, y, kHalf); }

double position(Ui& ui) { return playback_position(playback(ui)); }

// Next or previous; onto a song whose file is missing the player gives way to the main menu.
void change_track(Ui& ui, bool forward) {
  if (playback_change_track(playback(ui), forward) == PlaybackResult::missing) ui.m.state = Screen::main;
}

void favourite_star(Ui& ui) {
  const int i = ui.m.selected_song_i;
  ui.draw.image("fav_spr", is_favourite(ui.g, i) ? 1 : 0, kFavX, kTopY);
  if (tapped(ui, around(kFavX, kTopY))) toggle_favourite(ui.g, ui.workdir, i);
}

void repeat_toggle(Ui& ui) {
  MainApp& m = ui.m;
  ui.draw.image("repeat_spr", m.audio_repeat != 0 ? 1 : 0, kRepeatX, kTopY);
  if (tapped(ui, around(kRepeatX, kTopY))) playback_toggle_repeat(playback(ui));
}

void mylist_toggle(Ui& ui) {
  MainApp& m = ui.m;
  ui.draw.image("mylist_spr", m.mylist_is_added != 0 ? 1 : 0, kMylistX, kTopY);
  if (!tapped(ui, around(kMylistX, kTopY))) return;
  m.mylist_is_added = m.mylist_is_added != 0 ? 0 : 1;
  playlist_mylist_add(ui.g, ui.workdir, song_path(ui.g, m.selected_song_i), m.mylist_is_added);
  write_mylist_flag(ui.workdir, m.mylist_is_added);
}

// Pausing offers an interstitial.
void pause_toggle(Ui& ui) {
  if (playback_toggle_pause(playback(ui))) show_promo(ui.g, ui.platform);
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
  playback_seek_fraction(playback(ui), (ui.touch.x - kMeasureLeft) / kBarWidth);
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
  // A track that gave no length (0) reads "0:00" twice, as its bar shows no
  // progress; the remaining time never reads below zero.
  const double played = m.length > 0 ? pos : 0;
  const double left = std::max(0.0, m.length - pos);
  ui.draw.text(get_realtimer(played * kFrameRate, kFrameRate), kElapsedX, kTimeY, HAlign::left, VAlign::middle,
               1, 1, m.col, 1, FontId::number);
  ui.draw.text(get_realtimer(left * kFrameRate, kFrameRate), kRemainingX, kTimeY, HAlign::right, VAlign::middle,
               1, 1, m.col, 1, FontId::number);
}

// While the track plays, its times and its bar move by themselves: the picture
// next changes when a time text turns or the bar has grown by half a unit, in
// seconds of the recording, which the speed runs through faster or slower.
void playing_motion(Ui& ui, double pos) {
  const MainApp& m = ui.m;
  if (m.pause != 0 || !(m.length > -1)) return;
  constexpr double kBarStep = 0.5;
  double holds = realtimer_holds_for(pos, true);
  holds = std::min(holds, realtimer_holds_for(std::max(0.0, m.length - pos), false));
  if (m.length > 0) holds = std::min(holds, kBarStep / kBarWidth * m.length);
  ui.draw.changes_after(holds / (m.playback.speed > 0 ? m.playback.speed : 1));
}

// The desktop's media controls act as the player's own: play and pause through
// the pause control's rule, next and previous as the track change, Stop as the
// back control. A seek to a position is for the song it was meant for only.
void media_requests(Ui& ui) {
  for (const MediaRequest& r : ui.media) {
    if (ui.m.state != Screen::songShow) return;  // left the player: the rest is stale
    const bool paused = ui.m.pause != 0;
    switch (r.action) {
      case MediaAction::play:
        if (paused) pause_toggle(ui);
        break;
      case MediaAction::pause:
        if (!paused) pause_toggle(ui);
        break;
      case MediaAction::play_pause: pause_toggle(ui); break;
      case MediaAction::stop: go_back(ui); break;
      case MediaAction::next: change_track(ui, true); break;
      case MediaAction::previous: change_track(ui, false); break;
      case MediaAction::seek_by: playback_seek_by(playback(ui), r.value); break;
      case MediaAction::set_position:
        if (r.song == ui.m.selected_song_i) playback_seek_by(playback(ui), r.value - position(ui));
        break;
      case MediaAction::set_rate: playback_set_speed(playback(ui), r.value); break;
      case MediaAction::set_loop:
        if ((ui.m.audio_repeat != 0) != (r.value != 0)) playback_toggle_repeat(playback(ui));
        break;
      case MediaAction::raise:
      case MediaAction::quit: break;  // the window's, not the player's
    }
  }
}

}  // namespace

void song_show_screen(Ui& ui) {
  MainApp& m = ui.m;
  fade_in_music(ui);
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
  media_requests(ui);
  listening_row(ui);
  const double pos = position(ui);
  seek_bar(ui);
  texts(ui, pos);
  playing_motion(ui, pos);
  speed_presets(ui);
}

}  // namespace murattal
