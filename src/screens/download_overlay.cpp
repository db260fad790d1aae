// The download overlay of the all-songs screen: the panel with its titles, the
// group's name, the progress bar with its percentage and the cancel button. Once
// the archive is whole it shows the unpacking, with its own progress.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <string>

#include "catalogue/catalogue.h"
#include "download/download.h"
#include "screens/controls.h"
#include "screens/screens.h"

namespace murattal {

namespace {

constexpr float kCentreX = kCanvasWidth / 2;
constexpr float kPanelX = 360, kPanelY = 500;
constexpr float kTitleY = 120, kTitle2Y = 380, kGroupY = 450;
constexpr float kBarLeft = 200, kBarRight = 500, kBarTop = 500, kBarBottom = 515;
constexpr float kPercentY = 550;
// The button is drawn over the whole box that takes the tap, its label in the middle.
constexpr Box kCancel{170, 900, 570, 1031};
constexpr float kCancelTextX = (kCancel.x1 + kCancel.x2) / 2, kCancelTextY = (kCancel.y1 + kCancel.y2) / 2;
constexpr float kCancelOverAlpha = 0.7f;
constexpr int kCancelDelayFrames = 30;  // the cancel button counts from the 31st overlay frame
constexpr Color kCancelFill{150, 40, 40};

// The downloaded fraction as the bar and the percentage show it, within 0 and 1.
double shown_ratio(double ratio) { return std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0.0; }

// The percentage with one decimal: "42.5 %".
std::string percent_text(double ratio) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f %%", shown_ratio(ratio) * 100);
  return buf;
}

void progress_bar(Ui& ui, double ratio) {
  const MainApp& m = ui.m;
  const auto fill = static_cast<float>(shown_ratio(ratio));
  ui.draw.roundrect(kBarLeft, kBarTop, kBarRight, kBarBottom, m.col_audio_bac);
  ui.draw.roundrect(kBarLeft, kBarTop, kBarRight, kBarBottom, m.col_audio2, 1, true);
  if (fill > 0)
    ui.draw.roundrect(kBarLeft, kBarTop, kBarLeft + (kBarRight - kBarLeft) * fill, kBarBottom, m.col_audio);
  ui.draw.text(percent_text(ratio), kCentreX, kPercentY, HAlign::center, VAlign::middle);
}

// Stops the download: its request or its unpacking ends, nothing of it shows again.
void cancel_button(Ui& ui) {
  MainApp& m = ui.m;
  const float alpha = over(ui, kCancel) ? kCancelOverAlpha : 1;
  ui.draw.roundrect(kCancel.x1, kCancel.y1, kCancel.x2, kCancel.y2, kCancelFill, alpha);
  ui.draw.roundrect(kCancel.x1, kCancel.y1, kCancel.x2, kCancel.y2, kWhite, alpha, true);
  ui.draw.text(m.titles.cancel_title, kCancelTextX, kCancelTextY, HAlign::center, VAlign::middle, 1, 1, kWhite,
               alpha);
  if (tapped(ui, kCancel) && m.tcancel > kCancelDelayFrames) cancel_download(m, ui.platform);
}

}  // namespace

void download_overlay(Ui& ui) {
  MainApp& m = ui.m;
  if (m.downloading == 0) {
    m.tcancel = 0;
    return;
  }
  ++m.tcancel;
  ui.draw.changes_within(1);  // the overlay counts its frames
  ui.draw.image("download_panel_spr", 0, kPanelX, kPanelY);
  const bool unpacking = m.unpacking != 0;
  ui.draw.text(unpacking ? m.titles.unpackTitle : m.titles.downloadTitle, kCentreX, kTitleY, HAlign::center,
               VAlign::middle);
  ui.draw.text(m.titles.downloadTitle2, kCentreX, kTitle2Y, HAlign::center, VAlign::middle);
  // The group the download was started for: a row's or a storage choice, always one of the catalogue's.
  const int group = m.download_artist;
  assert(valid_group(ui.g, group) && "a download runs for a group of the catalogue");
  ui.draw.text(ui.g.artist_selected_name[group], kCentreX, kGroupY, HAlign::center, VAlign::middle, 1, 1,
               m.select_songer_color);
  progress_bar(ui, unpacking ? m.ratio_unpack : m.ratio_download);
  cancel_button(ui);
}

}  // namespace murattal
