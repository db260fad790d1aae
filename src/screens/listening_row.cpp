// The listening row of the player: three chips in the art style of the player's
// controls, each drawn in its off or on look with its shaped label, and the speed
// presets they open. Every change goes through the playback controller.
#include "screens/listening_row.h"

#include <cmath>

#include "playback/controller.h"
#include "screens/controls.h"
#include "text/time_texts.h"

namespace murattal {

namespace {

// One row between the transport (down to y 1110) and a phone's banner (from 1180).
constexpr float kRowTop = 1115, kRowBottom = 1175;
constexpr Box kSpeedBox{20, kRowTop, 170, kRowBottom};
constexpr Box kSleepBox{185, kRowTop, 455, kRowBottom};
constexpr Box kContinuousBox{470, kRowTop, 700, kRowBottom};
constexpr float kIconRoom = 58;  // a chip's icon stands in its last 58 units
constexpr float kLabelScale = 0.6f, kTimeScale = 0.6f, kEdge = 22;
constexpr Color kOnColor{232, 194, 122};  // the gold of the controls' on look
constexpr Color kPanelColor{11, 22, 48};  // the art's night blue, opaque over the texts it covers
constexpr float kPanelEdgeAlpha = 0.4f;

// The presets panel over the song's name and group, one chip per preset.
constexpr Box kPanel{14, 905, 706, 995};
constexpr float kPresetY = 950, kPresetFirstX = 68, kPresetPitch = 96, kPresetHalf = 44, kPresetHalfHeight = 30;

float middle(const Box& b) { return (b.y1 + b.y2) / 2; }

// A chip: its art centred on the box in the look `on`, its label right-aligned
// before its icon; true on a released tap inside it.
bool chip(Ui& ui, const char* image, const Box& b, bool on, const std::string& label, FontId font) {
  ui.draw.image(image, on ? 1 : 0, (b.x1 + b.x2) / 2, middle(b));
  const Color color = on ? kOnColor : kWhite;
  ui.draw.text(label, b.x2 - kIconRoom, middle(b), HAlign::right, VAlign::middle, kLabelScale, kLabelScale,
               color, 1, font);
  return tapped(ui, b);
}

void speed_chip(Ui& ui) {
  MainApp& m = ui.m;
  const double speed = m.playback.speed;
  if (chip(ui, "speed_spr", kSpeedBox, speed != 1 || m.speed_presets != 0, speed_text(speed), FontId::number))
    m.speed_presets = m.speed_presets != 0 ? 0 : 1;
  if (ui.keyboard.pressed(Key::speed_up)) playback_step_speed(playback(ui), 1);
  if (ui.keyboard.pressed(Key::speed_down)) playback_step_speed(playback(ui), -1);
}

// Off: its title; counting minutes: its title and the whole seconds left;
// the end of the sura: that, in place of the title.
void sleep_chip(Ui& ui) {
  const PlaybackState& pb = ui.m.playback;
  const SleepMode mode = sleep_mode(pb);
  const Titles& t = ui.m.titles;
  const bool on = mode != SleepMode::off;
  const bool tap = chip(ui, "sleep_spr", kSleepBox, on, mode == SleepMode::end_of_track ? t.end_of_sura_title : t.sleep_title,
                        FontId::text);
  if (const auto left = sleep_seconds_left(pb)) {
    ui.draw.text(get_realtimer(std::ceil(*left) * kFrameRate, kFrameRate), kSleepBox.x1 + kEdge, middle(kSleepBox),
                 HAlign::left, VAlign::middle, kTimeScale, kTimeScale, kOnColor, 1, FontId::number);
    // While the timer counts, its whole seconds turn every second of the clock.
    if (pb.track_open && ui.m.pause == 0) {
      const long into_second = pb.sleep_frames % kFrameRate;
      ui.draw.changes_within(into_second == 0 ? long{kFrameRate} : into_second);
    }
  }
  if (tap || ui.keyboard.pressed(Key::sleep)) playback_cycle_sleep(playback(ui));
}

void continuous_chip(Ui& ui) {
  const bool on = ui.m.playback.continuous != 0;
  if (chip(ui, "continuous_spr", kContinuousBox, on, ui.m.titles.continuous_title, FontId::text) ||
      ui.keyboard.pressed(Key::continuous))
    playback_toggle_continuous(playback(ui));
}

void seek_keys(Ui& ui) {
  if (ui.keyboard.pressed(Key::left)) playback_seek_by(playback(ui), -kKeySeekSeconds);
  if (ui.keyboard.pressed(Key::right)) playback_seek_by(playback(ui), kKeySeekSeconds);
}

}  // namespace

void listening_row(Ui& ui) {
  speed_chip(ui);
  sleep_chip(ui);
  continuous_chip(ui);
  seek_keys(ui);
}

// A preset chosen closes the panel; so does a tap anywhere but the panel and the
// speed control, which toggles it.
void speed_presets(Ui& ui) {
  MainApp& m = ui.m;
  if (m.speed_presets == 0) return;
  ui.draw.roundrect(kPanel.x1, kPanel.y1, kPanel.x2, kPanel.y2, kPanelColor);
  ui.draw.roundrect(kPanel.x1, kPanel.y1, kPanel.x2, kPanel.y2, kOnColor, kPanelEdgeAlpha, true);
  for (std::size_t k = 0; k < kSpeedPresets.size(); ++k) {
    const double preset = kSpeedPresets[k];
    const float x = kPresetFirstX + kPresetPitch * static_cast<float>(k);
    const bool chosen = preset == m.playback.speed;
    ui.draw.image("preset_spr", chosen ? 1 : 0, x, kPresetY);
    ui.draw.text(speed_text(preset), x, kPresetY, HAlign::center, VAlign::middle, kLabelScale, kLabelScale,
                 chosen ? kOnColor : kWhite, 1, FontId::number);
    if (tapped(ui, {x - kPresetHalf, kPresetY - kPresetHalfHeight, x + kPresetHalf, kPresetY + kPresetHalfHeight})) {
      playback_set_speed(playback(ui), preset);
      m.speed_presets = 0;
    }
  }
  if (tapped(ui, {0, 0, kCanvasWidth, kCanvasHeight}) && !tapped(ui, kPanel) && !tapped(ui, kSpeedBox))
    m.speed_presets = 0;
}

}  // namespace murattal
