// The main menu, state "main": four list buttons (all songs and the three
// playlists) and a bottom bar with the storage, about and settings icons.
#include <array>

#include "app/app.h"
#include "input/touch.h"
#include "screens/screens.h"

namespace murattal {

namespace {

struct Box {
  float x1, y1, x2, y2;
};

constexpr float kIconX = 575, kIconDy = 80;
constexpr float kTitleX = 400, kTitleDy = 75;
constexpr float kPulseScale = 10;  // the icon grows by angle / 10 under the pointer
constexpr float kBarTop = 1100;

// One list button: a black rounded box with its icon and title; true on a
// released tap inside it.
bool list_button(App& app, const MainApp& m, const Box& b, int icon, const std::string& title) {
  DrawList& d = app.draw();
  const TouchFrame& t = app.platform().touch();
  const bool over = check_touch(t, b.x1, b.y1, b.x2, b.y2);
  if (over) {
    d.roundrect(b.x1, b.y1, b.x2, b.y2, kBlack, 0.3f);
    d.roundrect(b.x1, b.y1, b.x2, b.y2, kWhite, 1, true);
    const float s = 1 + static_cast<float>(m.angle) / kPulseScale;
    d.image("main_icon_spr", icon, kIconX, b.y1 + kIconDy, s, s, 0.8f);
    d.text(title, kTitleX, b.y1 + kTitleDy, HAlign::right, VAlign::middle, 1, 1, kWhite, 0.8f);
    d.text(title, kTitleX, b.y1 + kTitleDy, HAlign::right, VAlign::middle, 1.01f, 1.01f, kRed, 0.8f);
  } else {
    d.roundrect(b.x1, b.y1, b.x2, b.y2, kBlack, 0.5f);
    d.image("main_icon_spr", icon, kIconX, b.y1 + kIconDy);
    d.text(title, kTitleX, b.y1 + kTitleDy, HAlign::right, VAlign::middle);
  }
  return left_mouse_realased(t) && over;
}

// One bottom-bar icon: frame 0, and frame 1 over it under the pointer.
bool bar_icon(App& app, const char* image, const Box& b) {
  DrawList& d = app.draw();
  const TouchFrame& t = app.platform().touch();
  const bool over = check_touch(t, b.x1, b.y1, b.x2, b.y2);
  d.image(image, 0, b.x1, b.y1);
  if (over) d.image(image, 1, b.x1, b.y1);
  return left_mouse_realased(t) && over;
}

void open_list(App& app, MainApp& m, const char* state) {
  keyboard_hide(app.platform().keyboard());
  app.g.previous_state = state;
  m.state = state;
}

void all_song_button(App& app, MainApp& m) {
  if (list_button(app, m, {50, 360, 650, 510}, 0, m.titles.all_title)) open_list(app, m, "all_song");
}

// A playlist button: sizes the table for its screen and sorts it by column 1,
// highest first, before opening the screen.
void sorted_playlist_button(App& app, MainApp& m, const Box& b, int icon, const std::string& title,
                            PlaylistTable& table, int& size, const char* state) {
  if (!list_button(app, m, b, icon, title)) return;
  size = table.height();
  table.sort_descending(1);
  open_list(app, m, state);
}

void latest_song_playlist_button(App& app, MainApp& m) {
  sorted_playlist_button(app, m, {50, 520, 650, 670}, 1, m.titles.history_title, app.g.play_list_history,
                         app.g.history_list_size, "history_latest");
}

void morefreq_song_playlist_button(App& app, MainApp& m) {
  sorted_playlist_button(app, m, {50, 680, 650, 830}, 2, m.titles.freq_title,
                         app.g.play_list_moreplaying, app.g.moreplaying_size, "moreplay_playlist");
}

void mylist_song_playlist_button(App& app, MainApp& m) {
  if (!list_button(app, m, {50, 840, 650, 990}, 3, m.titles.my_list_title)) return;
  app.g.mylist_size = app.g.play_list_mylist.height();
  open_list(app, m, "mylist_playlist");
}

void setting_menu(App& app, MainApp& m) {
  if (bar_icon(app, "data_clean_spr", {100, 1130, 250, 1280})) m.state = "download_clean";
  if (bar_icon(app, "about_icon", {300, 1130, 450, 1280})) {
    keyboard_hide(app.platform().keyboard());
    m.state = "about";
  }
  if (bar_icon(app, "setting_icon", {500, 1130, 650, 1280})) m.state = "setting";
}

void menu_scr(App& app, MainApp& m) {
  all_song_button(app, m);
  latest_song_playlist_button(app, m);
  morefreq_song_playlist_button(app, m);
  mylist_song_playlist_button(app, m);
  setting_menu(app, m);
}

}  // namespace

void menu_scr_screen(App& app, MainApp& m) {
  fade_in_music(m);
  draw_overlay(app, m);
  draw_header(app, m, {});
  app.draw().rect(0, kBarTop, kCanvasWidth, kCanvasHeight, kBlack);
  menu_scr(app, m);
}

}  // namespace murattal
