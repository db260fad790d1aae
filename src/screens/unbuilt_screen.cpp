// Screens still to come draw their frame only, so the user can always go back:
// the overlay, the header with the state's title, and the back control.
#include <array>

#include "app/app.h"
#include "screens/screens.h"

namespace murattal {

namespace {

struct UnbuiltScreen {
  std::string_view state;
  std::string Titles::*title;  // nullptr: no header (the player)
  bool back_to_main;           // else back to previous_state
  bool fades_music;
};

constexpr std::array<UnbuiltScreen, 9> kScreens{{
    {"all_song", &Titles::all_title, true, false},
    {"history_latest", &Titles::history_title, true, false},
    {"moreplay_playlist", &Titles::freq_title, true, false},
    {"mylist_playlist", &Titles::my_list_title, true, false},
    {"songShow", nullptr, false, true},
    {"select_artist", &Titles::select_songer_title, false, true},
    {"setting", &Titles::setting_title, true, true},
    {"about", &Titles::about_title, true, true},
    {"download_clean", &Titles::clean_download_title, true, true},
}};

constexpr float kBackX = 67, kBackY = 110;
constexpr float kPlayerOverlayExtra = 0.2f;

}  // namespace

void unbuilt_screen(App& app, MainApp& m) {
  for (const UnbuiltScreen& s : kScreens) {
    if (s.state != m.state) continue;
    if (s.fades_music) fade_in_music(m);
    if (s.title == nullptr) {
      draw_overlay(app, m, kPlayerOverlayExtra);
    } else {
      draw_overlay(app, m);
      const bool all_songs = s.state == "all_song";  // its title sits higher and smaller
      draw_header(app, m, m.titles.*s.title, all_songs ? 90.0f : 100.0f, all_songs ? 0.8f : 1.0f);
    }
    back_menu(app, m, kBackX, kBackY, s.back_to_main);
    return;
  }
  // A state no screen knows: offer the way home.
  draw_overlay(app, m);
  draw_header(app, m, {});
  back_menu(app, m, kBackX, kBackY, true);
}

}  // namespace murattal
