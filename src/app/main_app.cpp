// Main_app_obj's creation, frame update (pulse, scroll limit, scroller), frame
// draw (theme, the screen the state selects, grow-in) and timers; back_menu.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "input/touch.h"
#include "platform/art.h"
#include "screens/screens.h"
#include "store/ini_file.h"
#include "store/settings.h"

namespace murattal {

namespace {

constexpr double kPulseStep = 0.008;
constexpr double kGrowStep = 0.05;
constexpr double kRowPitch = 140;
constexpr double kAlphaMin = 0, kAlphaMax = 1.01;  // the transparency bar's range

// Appearance values as read from a file that may have been edited by hand.
int sane_theme(double value, int max_themes) {
  if (!(value >= 0 && value < max_themes)) return 0;
  return static_cast<int>(value);
}
double sane_alpha(double value) {
  return std::isnan(value) ? kDefaultAppAlpha : std::clamp(value, kAlphaMin, kAlphaMax);
}

int favourite_count(const Globals& g) {
  return static_cast<int>(std::count_if(g.fav.begin(), g.fav.end(), [](int f) { return f != 0; }));
}

// The scroll limit of the current list; nullopt keeps the last one.
std::optional<double> scroll_limit(App& app, const MainApp& m) {
  const Globals& g = app.g;
  if (m.is_search && !app.platform().keyboard().typed_text().empty())
    return m.count_song_search * kRowPitch;
  if (m.state == "select_artist" || m.state == "download_clean") return (g.max_artist - 2) * kRowPitch;
  if (m.state == "all_song") {
    if (m.list_state == "fav") return (favourite_count(g) - 5) * kRowPitch;
    if (m.list_state == "downloaded") return (m.downloaded_count - 5) * kRowPitch;
    if (g.artist_selected == -1) return g.max_song * kRowPitch;
    const int s = g.artist_selected;
    if (s >= 0 && s < static_cast<int>(g.songer_i_start.size()))
      return (g.songer_i_end[s] - g.songer_i_start[s]) * kRowPitch;
    return std::nullopt;
  }
  if (m.state == "history_latest") return m.history_length * kRowPitch;
  if (m.state == "moreplay_playlist") return m.moreplay_length * kRowPitch;
  if (m.state == "mylist_playlist") return m.mylist_length * kRowPitch;
  return std::nullopt;
}

void pulse(MainApp& m) {
  if (m.active) {
    if (m.angle < 1)
      m.angle += kPulseStep;
    else
      m.active = false;
  }
  if (!m.active) {
    if (m.angle > 0)
      m.angle -= kPulseStep;
    else
      m.active = true;
  }
}

}  // namespace

void main_app_create(App& app) {
  Globals& g = app.g;
  Platform& p = app.platform();
  const auto& dir = app.workdir();
  app.main.emplace();
  MainApp& m = *app.main;
  m.max_themes = art_frames("theme_bcr");
  m.current_artist = g.artist_selected > -1 ? g.artist_selected : -1;
  const auto theme_file = dir / kThemeFile;
  m.themevar = sane_theme(ini_read_number(theme_file, kThemeSection, kValueKey, kDefaultTheme), m.max_themes);
  m.app_alpha = sane_alpha(ini_read_number(theme_file, kAppAlphaSection, kValueKey, kDefaultAppAlpha));
  m.titles = shape_interface_titles();
  if (ini_promo(g, p)) app.restart_application();
  slide_ini(m.slide);
  shape_about_texts(m.titles);
  m.url_fb_page = std::string(kMakerPageUrl);
  const auto settings_file = dir / kSettingFile;
  m.audio_repeat = ini_read_int(settings_file, kRepeatSection, kValueKey, kDefaultRepeat);
  m.screen_keep = ini_read_int(settings_file, kScreenSection, kValueKey, kDefaultScreenKeep);
  p.set_power_saving(m.screen_keep == 0);
}

void main_app_update(App& app, MainApp& m) {
  pulse(m);
  if (const auto limit = scroll_limit(app, m)) m.slide.limite_abajo = *limit;
  slide_updatedown(m.slide, app.platform().touch());
}

void main_app_draw(App& app, MainApp& m) {
  app.draw().image("theme_bcr", m.themevar, 0, 0);
  if (m.state == "main")
    menu_scr_screen(app, m);
  else
    unbuilt_screen(app, m);
  if (m.MainSC < 1) m.MainSC += kGrowStep;
}

void main_app_timer(App& app, MainApp& m, int timer) {
  if (timer == FrameTimers::kTrackLength) m.length = track_length(app.platform(), m.audio);
}

void back_menu(App& app, MainApp& m, float x, float y, bool to_main) {
  Platform& p = app.platform();
  app.draw().image("back_spr", 0, x, y);
  if (!tapped(p.touch(), x - 50, y - 50, x + 50, y + 50)) return;
  if (m.state == "songShow") show_promo(app.g, p);
  remove_banner(app.g, p);
  e_stop(p);
  slide_ini(m.slide);
  m.MainSC = 0;
  keyboard_hide(p.keyboard());
  m.state = to_main ? "main" : app.g.previous_state;
  m.slide.ysli = m.previous_ysli;
}

}  // namespace murattal
