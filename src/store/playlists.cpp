// The three playlist tables over their INI files: load or create, update, save and
// delete. Called by start-up and the screens; every save and deletion goes through
// the store's own writes (the table file's, remove_file).
#include "store/playlists.h"

#include "catalogue/catalogue.h"
#include "store/ini_file.h"
#include "store/safe_write.h"
#include "store/table_file.h"

namespace murattal {
namespace {

// What a new row holds in columns 1 and 2 for each table.
struct NewRow {
  double played;
  double song;
  // Column 2 is a song index that the list screens index the catalogue with.
  bool song_column;
};

constexpr NewRow kHistoryRow{-1, -1, true};
constexpr NewRow kFreqRow{-1, -1, true};
constexpr NewRow kMylistRow{0, 0, false};

PlaylistTable new_table(const Globals& g, const NewRow& fresh) {
  const int songs = g.max_song + 1;
  PlaylistTable table(kPlaylistWidth, songs);
  for (int i = 0; i < songs; ++i) {
    table.set(0, i, song_path(g, i));
    table.set(1, i, fresh.played);
    table.set(2, i, fresh.song);
  }
  return table;
}

TableFile table_file(const DataFile& file) { return {file, kPlaylistSection, kPlaylistKey, kPlaylistWidth}; }

bool save_table(const PlaylistTable& table, const DataFile& file) {
  return save_table_file(table, table_file(file));
}

// Rows of a loaded history or most-played table whose columns 1 and 2 are not a
// number and a song index from -1 to max_song (a hand-edited file) go back to
// never played, so no screen indexes the catalogue outside it. True if any did.
bool repair_rows(PlaylistTable& table, const Globals& g, const NewRow& fresh) {
  if (!fresh.song_column) return false;
  bool changed = false;
  for (int r = 0; r < table.height(); ++r) {
    const auto song = whole_number(table.number(2, r));  // a text cell reads as 0
    const bool song_ok = table.is_number(2, r) && song.has_value() && song.value() >= -1 && song.value() <= g.max_song;
    if (table.is_number(1, r) && song_ok) continue;
    table.set(1, r, fresh.played);
    table.set(2, r, fresh.song);
    changed = true;
  }
  return changed;
}

PlaylistTable create_or_load(const Globals& g, const DataFile& file,
                             const NewRow& fresh) {
  return load_table_file(table_file(file), new_table(g, fresh), true,
                         [&](PlaylistTable& t) { return repair_rows(t, g, fresh); });
}

// Rows whose column 0 holds `path`: every one, the search does not stop at the first.
template <typename Change>
void for_rows_of(PlaylistTable& table, const std::string& path, Change change) {
  for (int r = 0; r < table.height(); ++r) {
    if (!table.is_number(0, r) && table.text(0, r) == path) change(r);
  }
}

}  // namespace

void playlist_create(Globals& g, const DataFolder& dir) {
  g.file_playlist_history = std::string(kHistoryFile);
  g.file_playlist_moreplay = std::string(kFreqFile);
  g.file_playlist_mylist = std::string(kMylistFile);
  g.play_list_history = create_or_load(g, dir / g.file_playlist_history, kHistoryRow);
  g.play_list_moreplaying = create_or_load(g, dir / g.file_playlist_moreplay, kFreqRow);
  g.play_list_mylist = create_or_load(g, dir / g.file_playlist_mylist, kMylistRow);
}

void write_history_list(const Globals& g, const DataFolder& dir) {
  save_table(g.play_list_history, dir / g.file_playlist_history);
}

void write_freq_list(const Globals& g, const DataFolder& dir) {
  save_table(g.play_list_moreplaying, dir / g.file_playlist_moreplay);
}

void write_mylist_list(const Globals& g, const DataFolder& dir) {
  save_table(g.play_list_mylist, dir / g.file_playlist_mylist);
}

void playlist_history_add(Globals& g, const DataFolder& dir, const std::string& path,
                          double timestamp, int song) {
  PlaylistTable& table = g.play_list_history;
  for_rows_of(table, path, [&](int r) {
    table.set(1, r, timestamp);
    table.set(2, r, static_cast<double>(song));
  });
  write_history_list(g, dir);
}

void playlist_more_playing_add(Globals& g, const DataFolder& dir,
                               const std::string& path, int song) {
  PlaylistTable& table = g.play_list_moreplaying;
  for_rows_of(table, path, [&](int r) {
    table.set(1, r, table.number(1, r) + 1);
    table.set(2, r, static_cast<double>(song));
  });
  write_freq_list(g, dir);
}

void playlist_mylist_add(Globals& g, const DataFolder& dir, const std::string& path,
                         int flag) {
  PlaylistTable& table = g.play_list_mylist;
  for_rows_of(table, path, [&](int r) { table.set(1, r, static_cast<double>(flag)); });
  write_mylist_list(g, dir);
}

void delete_playlist_scr(const DataFolder& dir, int code) {
  // Through the writer, so a save of the same table still pending cannot bring it back.
  if (code == 1 || code == 2) remove_file(dir / kHistoryFile);
  if (code == 1 || code == 3) remove_file(dir / kFreqFile);
  if (code == 1 || code == 4) remove_file(dir / kMylistFile);
}

}  // namespace murattal
