// The three playlist tables and their files: create or load at start-up, record
// plays and my-list changes, save, delete files. Called by start-up and the screens;
// never discards a file it could not load without keeping it as "<name>.bad".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "state/globals.h"
#include "store/data_folder.h"

namespace murattal {

inline constexpr std::string_view kHistoryFile = "history.file";
inline constexpr std::string_view kFreqFile = "freq.file";
inline constexpr std::string_view kMylistFile = "mylist.file";
inline constexpr std::string_view kPlaylistSection = "playlist";
inline constexpr std::string_view kPlaylistKey = "value";
inline constexpr int kPlaylistWidth = 3;

// Sets the three file-name globals and creates or loads the tables from `dir`, in
// the order recently played, most played, my list. A missing file, or one that
// holds no 3-column table (kept aside as "<name>.bad"), gives a new table of one
// row per song, saved at once as the file's only content. A usable table in a
// damaged file, or with rows repaired, is kept and the file rewritten after the
// copy. Anything but a regular file gives a new table and is left alone. Needs
// the catalogue and max_song.
void playlist_create(Globals& g, const DataFolder& dir);

// Save one table whole to its file in `dir`.
void write_history_list(const Globals& g, const DataFolder& dir);
void write_freq_list(const Globals& g, const DataFolder& dir);
void write_mylist_list(const Globals& g, const DataFolder& dir);

// Each changes every row whose column 0 is `path`, then saves the table, matched
// or not. History: column 1 = timestamp, column 2 = song. Most played: column 1
// grows by one, column 2 = song. My list: column 1 = flag.
void playlist_history_add(Globals& g, const DataFolder& dir, const std::string& path,
                          double timestamp, int song);
void playlist_more_playing_add(Globals& g, const DataFolder& dir,
                               const std::string& path, int song);
void playlist_mylist_add(Globals& g, const DataFolder& dir, const std::string& path,
                         int flag);

// Deletes table files for a storage-screen code: 1 all three, 2 history, 3 most
// played, 4 my list; any other code deletes nothing. Tables in memory stay as they are.
void delete_playlist_scr(const DataFolder& dir, int code);

}  // namespace murattal
