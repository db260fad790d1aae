// The downloads and storage screen, state "download_clean": clear playlists,
// delete a group's song files, download a group. Each action is chosen in two
// steps: a selector opens a sub-page to pick what it applies to, then the action
// button beside the selector acts.
#include <string>

#include "catalogue/catalogue.h"
#include "download/download.h"
#include "input/touch.h"
#include "screens/controls.h"
#include "screens/screen_table.h"
#include "screens/screens.h"
#include "store/playlists.h"

namespace murattal {

namespace {

constexpr std::string_view kPageMain = "main";
constexpr std::string_view kPagePlaylist = "playlist_delete";
constexpr std::string_view kPageDownload = "artist_download";
constexpr std::string_view kPageDelete = "artist_delete";

constexpr float kDeleteBackY = 250;
constexpr float kLabelX = 500;
constexpr float kSelectorLeft = 200, kSelectorRight = 710, kSelectorTextX = 620;
constexpr float kActionLeft = 50, kActionRight = 150;
constexpr float kRowHeight = 100;
constexpr float kSelectorOverAlpha = 0.8f;
constexpr float kEntryTop = 420, kEntryPitch = 105;

// The selector boxes: a slate card with a light edge, as the main menu's buttons.
constexpr Color kSelectorFill{36, 52, 71};
constexpr float kSelectorFillAlpha = 0.85f;
constexpr Color kEntryGrey{128, 128, 128};
constexpr float kEntryDimAlpha = 0.5f;

// One row of sub-page "main": its top, label and selector text.
struct MainRow {
  float top;
  float label_y;
  float text_y;
};
constexpr MainRow kPlaylistRow{320, 250, 365};
constexpr MainRow kDeleteRow{670, 600, 715};
constexpr MainRow kDownloadRow{950, 900, 995};

void clear_playlists(Ui& ui) {
  delete_playlist_scr(ui.workdir, ui.m.selected_playlist);
  ui.platform.show_message("App is restarting ...");
  ui.scenes.restart_application();
}

// The message says what happened: a song that could not be deleted (a read-only
// folder) is counted, never reported deleted.
void delete_files(Ui& ui) {
  const int left = delete_group_files(ui.g, ui.m, ui.platform, ui.workdir, ui.m.selected_artist_to_delete);
  ui.platform.show_message(left == 0 ? std::string("App is restarting ... all files for selected was deleted")
                                     : "App is restarting ... " + std::to_string(left) +
                                           " files could not be deleted");
  ui.scenes.restart_application();
}

void download_group(Ui& ui) {
  ui.g.previous_state = Screen::all_song;
  ui.m.state = Screen::all_song;
  start_download(ui.m, ui.platform, ui.m.selected_artist_to_download);
}

// The back control of the sub-pages: back to sub-page "main".
void back_menu_clean_data(Ui& ui, float x, float y) {
  if (!back_pressed(ui, x, y)) return;
  keyboard_hide(ui.keyboard);
  ui.m.delete_clean_state = kPageMain;
}

const std::string& group_name(const Ui& ui, int group, const std::string& none) {
  return valid_group(ui.g, group) ? ui.g.artist_selected_name[group] : none;
}

// A selector of sub-page "main": its label above, its box with the current
// choice, and a tap that opens its sub-page.
void selector(Ui& ui, const MainRow& row, const std::string& label, const std::string& text, Color text_color,
              std::string_view page) {
  const Box b{kSelectorLeft, row.top, kSelectorRight, row.top + kRowHeight};
  ui.draw.text(label, kLabelX, row.label_y, HAlign::right, VAlign::middle);
  const float alpha = over(ui, b) ? kSelectorOverAlpha : 1;
  ui.draw.roundrect(b.x1, b.y1, b.x2, b.y2, kSelectorFill, kSelectorFillAlpha * alpha);
  ui.draw.roundrect(b.x1, b.y1, b.x2, b.y2, ui.m.select_songer_color, alpha, true);
  ui.draw.text(text, kSelectorTextX, row.text_y, HAlign::right, VAlign::middle, 1, 1, text_color);
  if (tapped(ui, b)) ui.m.delete_clean_state = page;
}

// An action button beside a selector: its pressed frame under the pointer.
bool action_button(Ui& ui, const char* image, const MainRow& row) {
  const Box b{kActionLeft, row.top, kActionRight, row.top + kRowHeight};
  ui.draw.image(image, over(ui, b) ? 1 : 0, b.x1, b.y1);
  return tapped(ui, b);
}

void main_page(Ui& ui) {
  MainApp& m = ui.m;
  const Titles& t = m.titles;
  if (back_pressed(ui, kBackX, kBackY)) go_back(ui);
  const int playlist = m.selected_playlist >= 0 && m.selected_playlist < static_cast<int>(t.playlist_todelete.size())
                           ? m.selected_playlist
                           : 0;
  selector(ui, kPlaylistRow, t.clean_data_title, t.playlist_todelete[playlist], kWhite, kPagePlaylist);
  selector(ui, kDeleteRow, t.clean_artist_song_title,
           group_name(ui, m.selected_artist_to_delete, t.select_delete_Artitsi_title), m.select_songer_color,
           kPageDelete);
  selector(ui, kDownloadRow, t.download_artist_song_title,
           group_name(ui, m.selected_artist_to_download, t.select_artist_song_title), m.select_songer_color,
           kPageDownload);
  if (m.selected_playlist > 0 && action_button(ui, "delete_spr", kPlaylistRow)) clear_playlists(ui);
  if (m.selected_artist_to_delete > -1 && action_button(ui, "delete_spr", kDeleteRow)) delete_files(ui);
  if (m.selected_artist_to_download > -1 && action_button(ui, "download_spr", kDownloadRow)) download_group(ui);
}

void playlist_page(Ui& ui) {
  MainApp& m = ui.m;
  const auto& names = m.titles.playlist_todelete;
  ui.draw.text(m.titles.selectplaylist_title, kLabelX, kPlaylistRow.label_y, HAlign::right, VAlign::middle);
  for (int k = 1; k < static_cast<int>(names.size()); ++k) {
    const float top = kEntryTop + kEntryPitch * static_cast<float>(k - 1);
    const Box b{kSelectorLeft, top, kSelectorRight, top + kRowHeight};
    if (m.selected_playlist == k)
      ui.draw.roundrect(b.x1, b.y1, b.x2, b.y2, kWhite);
    else
      ui.draw.roundrect(b.x1, b.y1, b.x2, b.y2, kEntryGrey, kEntryDimAlpha);
    ui.draw.text(names[k], kSelectorTextX, top + kRowHeight / 2, HAlign::right, VAlign::middle, 1, 1,
                 m.selected_playlist == k ? kRed : kBlack);
    if (tapped(ui, b)) m.selected_playlist = k;
  }
  back_menu_clean_data(ui, kBackX, kBackY);
}

// The group rows of "artist_download" and "artist_delete"; `chosen` is the
// choice the page sets.
void group_rows(Ui& ui, int& chosen, bool lowest_tap_rule) {
  for (int g = 0; g < ui.g.max_artist && valid_group(ui.g, g); ++g) {
    if (group_row_tapped(ui, g, lowest_tap_rule)) chosen = g;
    draw_group_row(ui, g, ui.g.artist_selected_name[g], chosen == g);
  }
}

void download_page(Ui& ui) {
  group_rows(ui, ui.m.selected_artist_to_download, true);
  draw_header(ui);
  back_menu_clean_data(ui, kBackX, kBackY);
}

void delete_page(Ui& ui) {
  group_rows(ui, ui.m.selected_artist_to_delete, false);
  back_menu_clean_data(ui, kBackX, kDeleteBackY);
}

}  // namespace

void download_clean_screen(Ui& ui) {
  MainApp& m = ui.m;
  fade_in_music(ui);
  draw_overlay(ui);
  draw_header(ui);
  const std::string page = m.delete_clean_state;
  if (page == kPagePlaylist)
    playlist_page(ui);
  else if (page == kPageDownload)
    download_page(ui);
  else if (page == kPageDelete)
    delete_page(ui);
  else
    main_page(ui);
}

}  // namespace murattal
