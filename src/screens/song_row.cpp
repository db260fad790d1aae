// The song row and the list layout of the song lists.
#include "screens/song_row.h"

#include "ads/ads.h"
#include "catalogue/catalogue.h"
#include "input/touch.h"
#include "screens/controls.h"
#include "screens/screens.h"
#include "store/playlists.h"
#include "store/settings.h"

namespace murattal {

namespace {

constexpr float kRowX = 360;
constexpr float kHalfRow = 70;
constexpr double kPlayTop = 250;      // a present row plays only below this centre
constexpr double kDownloadTop = 230;  // a missing row downloads only below this centre
constexpr float kNameX = 510, kNameDy = -40;
constexpr float kGroupX = 500, kGroupXScale = 0.7f, kGroupFlat = 0.3f;
constexpr float kDownloadIconX = 40;
constexpr float kStarX = 70, kStarScale = 0.8f;
constexpr Color kMissingGrey{128, 128, 128};
constexpr float kMissingTextAlpha = 0.6f;
constexpr float kPresentExtraAlpha = 0.2f, kMissingExtraAlpha = -0.1f;

// The play is recorded, then the controller opens the song (where it was left)
// with its group as the one next and previous walk.
void play_song(Ui& ui, int song, const std::string& path) {
  MainApp& m = ui.m;
  playlist_more_playing_add(ui.g, ui.workdir, path, song);
  playlist_history_add(ui.g, ui.workdir, path, ui.platform.now(), song);
  m.MainSC = 0;
  playback_open(playback(ui), song);
  show_banner(ui.g, ui.platform);
  m.previous_ysli = m.slide.ysli;
}

// Display name and group name; the group name grows in 0.3 behind the row and is
// left out while its scale is not yet above 0.
void row_texts(Ui& ui, float y, int song, Color name_color, Color group_color, float alpha) {
  const float sc = static_cast<float>(ui.m.MainSC);
  ui.draw.text(ui.g.song_audio_name[song], kNameX, y + kNameDy, HAlign::right, VAlign::middle, 1, sc,
               name_color, alpha);
  if (sc - kGroupFlat > 0)
    ui.draw.text(get_artist_name(ui.g, song), kGroupX, y, HAlign::right, VAlign::middle, kGroupXScale,
                 sc - kGroupFlat, group_color, alpha);
}

}  // namespace

bool song_present(const Ui& ui, int song) { return song_present(ui.g, ui.workdir, song); }

RowReport Draw_audio_button(Ui& ui, double y, int song) {
  if (y <= kRowBandTop || y >= kRowBandBottom) return {};
  if (song < 0 || song > ui.g.max_song || !searching_scr(ui, song)) return {};
  MainApp& m = ui.m;
  RowReport report{.drawn = true};
  const float fy = static_cast<float>(y);
  const float alpha = static_cast<float>(m.app_alpha);
  if (song_present(ui, song)) {
    const Box hit{0, fy - kHalfRow, kCanvasWidth, fy + kHalfRow};
    if (list_tapped(ui, hit) && y > kPlayTop) {
      play_song(ui, song, song_path(ui.g, song));
      report.tap = RowTap::play;
    }
    ui.draw.image("buttonSPR", 0, kRowX, fy, 1, static_cast<float>(m.MainSC), alpha + kPresentExtraAlpha,
                  over(ui, hit) ? m.col_over_button : kWhite);
    row_texts(ui, fy, song, m.col, m.songer_text_col, 1);
  } else {
    const Box hit{20, fy - kHalfRow, kCanvasWidth - 20, fy + kHalfRow};
    if (list_tapped(ui, hit) && y > kDownloadTop) report.tap = RowTap::download;
    const float sc = static_cast<float>(m.MainSC);
    ui.draw.image("buttonSPR", 0, kRowX, fy, 1, sc, alpha + kMissingExtraAlpha, kMissingGrey);
    ui.draw.image("download_mini_spr", 0, kDownloadIconX, fy, 1, sc, alpha + kMissingExtraAlpha);
    row_texts(ui, fy, song, kMissingGrey, kMissingGrey, kMissingTextAlpha);
  }
  if (is_favourite(ui.g, song))
    ui.draw.image("star_spr", 0, kStarX, fy, kStarScale, kStarScale);
  return report;
}

void show_player(Ui& ui) {
  keyboard_hide(ui.keyboard);
  ui.m.speed_presets = 0;  // left open on an earlier visit, they would hide the sura's name
  ui.m.state = Screen::songShow;
}

double RowLayout::next_y() const { return offset_ + ui_.m.slide._y_slide; }

RowReport RowLayout::add(int song) {
  if (ui_.m.is_search && !searching_scr(ui_, song)) return {};
  const RowReport report = Draw_audio_button(ui_, next_y(), song);
  matches_ += ui_.m.is_search || report.drawn;
  offset_ += kRowPitch;
  return report;
}

void RowLayout::finish() { ui_.m.count_song_search = matches_; }

}  // namespace murattal
