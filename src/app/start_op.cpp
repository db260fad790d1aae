// start_op: builds the global state at every start of the application, then
// waits for the advertising SDK, requests the splash advert and moves on.
#include "app/app.h"
#include "store/playlists.h"
#include "store/resume_positions.h"
#include "store/settings.h"

namespace murattal {

namespace {
constexpr int kSplashAdvertAfter = 100;  // frame updates before the app-open advert
constexpr int kSplashMoveAfter = 160;    // frame updates before the main scene
}  // namespace

void start_op_create(App& app) {
  Globals& g = app.g;
  StartOp& s = app.start_op;
  ads_define(g, app.platform(), s);
  g.server = app.settings().server;
  g.artist_selected = read_artist_selected(app.workdir());
  g.previous_state = Screen::none;
  s.i = 0;
  define_all_songs(g, s);
  g.max_song = s.i - 1;
  playlist_create(g, app.workdir());
  readfav(g, app.workdir());
  resume_load(g, app.workdir());
}

void waiting_promo(App& app) {
  Globals& g = app.g;
  StartOp& s = app.start_op;
  ++s.time_promo_wait;
  if (g.PROMO_Initialized != 0) {
    if (s.time_promo_wait > kSplashAdvertAfter && s.ads_shown == 0) {
      show_OpenAd_splash(g, app.platform());
      s.ads_shown = 1;
    }
    if (s.time_promo_wait > kSplashMoveAfter) app.goto_main_scene();
  } else if (s.time_promo_wait >= s.time_promo_wait_max) {
    g.PROMO_Initialized = 0;
    app.goto_main_scene();
  }
}

void draw_splash(App& app, const std::string& title) {
  DrawList& d = app.draw();
  d.image("theme_bcr", 0, 0, 0);
  d.image("background_spr", 0, 0, 0, 1, 1, 0.5f);
  d.image("splash_icon", 0, kCanvasWidth / 2.0f, 500);
  d.text(title, kCanvasWidth / 2.0f, 720, HAlign::center, VAlign::middle, 1.4f, 1.4f);
}

}  // namespace murattal
