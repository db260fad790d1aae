// The screens of the main scene, immediate mode: each draws its controls and
// acts on released taps in the same frame draw. Each screen state has one entry
// in the screen table (screen_table.h).
#pragma once

#include <cstddef>
#include <optional>

#include "screens/ui.h"

namespace murattal {

// The row pitch of every list, also the unit of the scroll limits.
inline constexpr double kRowPitch = 140;

// "main": the main menu.
void menu_scr_screen(Ui& ui);

// "all_song": the catalogue as song rows, filtered by group, filter and search.
void all_song_screen(Ui& ui);
std::optional<double> all_song_limit(const Globals& g, const MainApp& m);

// "history_latest", "moreplay_playlist", "mylist_playlist": the three playlists.
void history_screen(Ui& ui);
void moreplay_screen(Ui& ui);
void mylist_screen(Ui& ui);
std::optional<double> history_limit(const Globals& g, const MainApp& m);
std::optional<double> moreplay_limit(const Globals& g, const MainApp& m);
std::optional<double> mylist_limit(const Globals& g, const MainApp& m);

// "select_artist" and "download_clean": lists of one entry per group.
std::optional<double> group_list_limit(const Globals& g, const MainApp& m);

// "songShow": the player of the song selected_song_i, whose playback a song row started.
void song_show_screen(Ui& ui);

// "select_artist": the group selection.
void select_artist_screen(Ui& ui);

// "download_clean": the downloads and storage screen with its sub-pages.
void download_clean_screen(Ui& ui);

// The download overlay of the all-songs screen while a download runs: panel,
// progress and the cancel button. In a frame without a download it only resets
// the cancel delay.
void download_overlay(Ui& ui);

// "setting" and "about".
void setting_screen(Ui& ui);
void about_screen(Ui& ui);

// The search control of the song lists, at the left (all songs) or the right
// position (playlists); draws the echo and the exit control while a search is open.
void search_button(Ui& ui, bool left);
// The song passes the open search: its search name begins with the typed text.
// Every song passes while no search is open.
bool searching_scr(const Ui& ui, int song);
// Cuts the typed text to its first `limit` characters.
void keyboard_string_limit(Keyboard& k, std::size_t limit);

// A state no screen knows: overlay, header, and a back control that leads home.
void unknown_state_screen(Ui& ui);

}  // namespace murattal
