// Main_app_obj's creation, frame update (pulse, scroll limit, scroller), frame
// draw (theme, the screen the state selects, grow-in) and timers.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "input/touch.h"
#include "platform/art.h"
#include "screens/screen_table.h"
#include "screens/screens.h"
#include "store/ini_file.h"
#include "store/settings.h"

namespace murattal {

namespace {

constexpr double kPulseStep = 0.008;
constexpr double kGrowStep = 0.05;
constexpr double kAlphaMin = 0, kAlphaMax = 1.01;  // the transparency bar's range

// Appearance values as read from a file that may have been edited by hand.
int sane_theme(double value, int max_themes) {
  if (!(value >= 0 && value < max_themes)) return 0;
  return static_cast<int>(value);
}
double sane_alpha(double value) {
  return std::isnan(value) ? kDefaultAppAlpha : std::clamp(value, kAlphaMin, kAlphaMax);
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
  if (const auto limit = scroll_limit(app.g, m, app.platform().keyboard().typed_text()))
    m.slide.limite_abajo = *limit;
  slide_updatedown(m.slide, app.platform().touch());
}

void main_app_draw(App& app, MainApp& m) {
  app.draw().image("theme_bcr", m.themevar, 0, 0);
  Ui ui = app.ui(m);
  const ScreenEntry* screen = find_screen(m.state);
  (screen ? screen->draw : placeholder_screen)(ui);
  if (m.MainSC < 1) m.MainSC += kGrowStep;
}

void main_app_timer(App& app, MainApp& m, int timer) {
  if (timer == FrameTimers::kTrackLength) m.length = track_length(app.platform(), m.audio);
}

}  // namespace murattal
