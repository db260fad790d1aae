// The main menu, state "main": four list buttons (all songs and the three
// playlists) and a bottom bar with the storage, about and settings icons.
#include "input/touch.h"
#include "screens/controls.h"
#include "screens/screens.h"

namespace murattal {

namespace {

constexpr float kBarTop = 1100;

void open_list(Ui& ui, Screen state) {
  keyboard_hide(ui.keyboard);
  ui.g.previous_state = state;
  ui.m.state = state;
}

void all_song_button(Ui& ui) {
  if (list_button(ui, {50, 360, 650, 510}, 0, ui.m.titles.all_title)) open_list(ui, Screen::all_song);
}

// A playlist button: sizes the table for its screen and sorts it by column 1,
// highest first, before opening the screen.
void sorted_playlist_button(Ui& ui, const Box& b, int icon, const std::string& title,
                            PlaylistTable& table, int& size, Screen state) {
  if (!list_button(ui, b, icon, title)) return;
  size = table.height();
  table.sort_descending(1);
  open_list(ui, state);
}

void latest_song_playlist_button(Ui& ui) {
  sorted_playlist_button(ui, {50, 520, 650, 670}, 1, ui.m.titles.history_title, ui.g.play_list_history,
                         ui.g.history_list_size, Screen::history_latest);
}

void morefreq_song_playlist_button(Ui& ui) {
  sorted_playlist_button(ui, {50, 680, 650, 830}, 2, ui.m.titles.freq_title, ui.g.play_list_moreplaying,
                         ui.g.moreplaying_size, Screen::moreplay_playlist);
}

void mylist_song_playlist_button(Ui& ui) {
  if (!list_button(ui, {50, 840, 650, 990}, 3, ui.m.titles.my_list_title)) return;
  ui.g.mylist_size = ui.g.play_list_mylist.height();
  open_list(ui, Screen::mylist_playlist);
}

void setting_menu(Ui& ui) {
  if (bar_icon(ui, "data_clean_spr", {100, 1130, 250, 1280})) ui.m.state = Screen::download_clean;
  if (bar_icon(ui, "about_icon", {300, 1130, 450, 1280})) {
    keyboard_hide(ui.keyboard);
    ui.m.state = Screen::about;
  }
  if (bar_icon(ui, "setting_icon", {500, 1130, 650, 1280})) ui.m.state = Screen::setting;
}

void menu_scr(Ui& ui) {
  all_song_button(ui);
  latest_song_playlist_button(ui);
  morefreq_song_playlist_button(ui);
  mylist_song_playlist_button(ui);
  setting_menu(ui);
}

}  // namespace

void menu_scr_screen(Ui& ui) {
  fade_in_music(ui);
  draw_overlay(ui);
  draw_header(ui);
  ui.draw.rect(0, kBarTop, kCanvasWidth, kCanvasHeight, kBlack);
  menu_scr(ui);
}

}  // namespace murattal
