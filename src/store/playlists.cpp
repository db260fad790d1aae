// The three playlist tables over their INI files: load or create, update, save and
// delete. Called by start-up and the screens; every save and deletion goes through
// the store's own writes (ini_write_text, store_file, remove_file).
#include "store/playlists.h"

#include <optional>

#include "catalogue/catalogue.h"
#include "store/ini_file.h"
#include "store/notice_sink.h"
#include "store/safe_write.h"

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

bool save_table(const PlaylistTable& table, const DataFile& file) {
  return ini_write_text(file, kPlaylistSection, kPlaylistKey, table.serialise());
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

// A file holding the table and nothing else, for a file that is absent or held
// no usable table: nothing of the old content is carried over.
void store_table_alone(const PlaylistTable& table, const DataFile& file) {
  IniDocument doc;
  if (doc.set(kPlaylistSection, kPlaylistKey, table.serialise())) store_file(file, doc.bytes());
}

PlaylistTable create_or_load(const Globals& g, const DataFile& file,
                             const NewRow& fresh) {
  PlaylistTable table = new_table(g, fresh);
  if (!path_exists(file)) {
    store_table_alone(table, file);
    return table;
  }
  const auto bytes = read_file_bytes(file);
  if (!bytes) {
    // Present but unreadable (a folder or a pipe in the way, no permission):
    // nothing to keep aside, and no save will replace it either.
    record_notice(file, NoticeKind::unreadable, file);
    return table;
  }
  const IniDocument doc(*bytes);
  auto loaded = PlaylistTable::parse(doc.text(kPlaylistSection, kPlaylistKey).value_or(""));
  if (loaded && loaded->width() == kPlaylistWidth) {
    // Damage around a usable table, or rows repaired: the original is kept aside
    // and the file rewritten at once.
    const bool repaired = repair_rows(*loaded, g, fresh);
    if ((repaired || !doc.well_formed()) && keep_bad_copy(file, *bytes)) save_table(*loaded, file);
    return std::move(*loaded);
  }
  // No usable table: keep what the user had before the new table replaces it.
  if (keep_bad_copy(file, *bytes)) store_table_alone(table, file);
  return table;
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
