// Main_app_obj's creation, frame update (pulse, scroll limit, scroller), frame
// draw (theme, the screen the state selects, grow-in) and timers.
#include "app/app.h"
#include "app/titles.h"
#include "download/download.h"
#include "input/scroller.h"
#include "platform/art.h"
#include "playback/controller.h"
#include "screens/screen_table.h"
#include "state/screen_states.h"
#include "store/settings.h"

namespace murattal {

namespace {

constexpr double kPulseStep = 0.008;
constexpr double kGrowStep = 0.05;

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
  m.themevar = read_themevar(dir, m.max_themes);
  m.app_alpha = read_app_alpha(dir);
  m.titles = shape_interface_titles();
  if (ini_promo(g, p)) app.restart_application();
  slide_ini(m.slide);
  shape_about_texts(m.titles);
  m.url_fb_page = std::string(kMakerPageUrl);
  m.audio_repeat = read_audio_repeat(dir);
  m.screen_keep = read_screen_keep(dir);
  p.set_power_saving(m.screen_keep == 0);
  playback_create(app.playback(m));
}

void main_app_update(App& app, MainApp& m) {
  pulse(m);
  if (const auto limit = scroll_limit(app.g, m, app.platform().keyboard().typed_text()))
    m.slide.limite_abajo = *limit;
  slide_updatedown(m.slide, app.platform().touch());
  // A track that ended with nothing to follow leaves the player for the main menu.
  if (playback_frame(app.playback(m)) == PlaybackResult::finished) {
    m.MainSC = 0;
    m.state = Screen::main;
  }
}

void main_app_draw(App& app, MainApp& m) {
  app.draw().image("theme_bcr", m.themevar, 0, 0);
  Ui ui = app.ui(m);
  draw_screen(ui);
  if (m.MainSC < 1) {
    m.MainSC += kGrowStep;
    app.draw().changes_within(1);  // the next draw grows the rows again
  }
}

void main_app_timer(App& app, MainApp& m, int timer) {
  if (timer == FrameTimers::kTrackLength) playback_read_length(app.playback(m));
  if (timer == FrameTimers::kArchiveRequest) {
    DownloadScope d = app.download_scope(m);
    send_archive_request(d);
  }
}

}  // namespace murattal
