// Tests of the three playlist tables over their files: first run, plays and my-list
// changes, saved sorts, damaged files kept aside, failed saves and deletion codes.
#include "store/playlists.h"

#include <gtest/gtest.h>

#include <random>

#include "catalogue/catalogue.h"
#include "store/ini_file.h"
#include "store/safe_write.h"
#include "store/store_test_util.h"
#include "test_util.h"

namespace murattal {
namespace {

using test::put;
using test::slurp;
using test::TempDir;

using test::with_catalogue;

// The table a playlist file holds, read past the code under test's loader.
std::optional<PlaylistTable> stored(const std::filesystem::path& file) {
  // An empty optional compares unequal to every table, so EXPECT_EQ(stored(...), table) fails both
  // when the key is absent and when its value does not parse.
  const auto text = IniDocument(slurp(file)).text("playlist", "value");
  return text ? PlaylistTable::parse(*text) : std::nullopt;
}

// The exact bytes a save must produce, down to the final newline. Some tests write it as input and
// others compare whole files with it, so a change of layout here has to match the one in the
// store.
std::string playlist_file(const PlaylistTable& table) {
  return "[playlist]\nvalue = " + table.serialise() + "\n";
}

class Playlists : public ::testing::Test {
 protected:
  // Every call builds new Globals over the same folder, so a second load() in a test stands for a
  // restart. A file the test wants read must be put in place before the call.
  Globals load() {
    Globals g = with_catalogue();
    playlist_create(g, dir.path());
    return g;
  }
  // gtest makes a new fixture object for each test, so no test sees another's files. Tests that
  // loop over cases make their own TempDir for the same reason.
  TempDir dir;
};

TEST_F(Playlists, FirstRunCreatesThreeFilesOfOneRowPerSong) {
  const Globals g = load();
  EXPECT_EQ(g.file_playlist_history, "history.file");
  EXPECT_EQ(g.file_playlist_moreplay, "freq.file");
  EXPECT_EQ(g.file_playlist_mylist, "mylist.file");

  // The table members are references into g and not copies. The last field is the value a new row
  // holds in columns 1 and 2: -1 for never played, 0 for not on my list.
  const struct {
    const PlaylistTable& table;
    const char* file;
    double fresh;
  } tables[] = {{g.play_list_history, "history.file", -1},
                {g.play_list_moreplaying, "freq.file", -1},
                {g.play_list_mylist, "mylist.file", 0}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.file);
    ASSERT_EQ(t.table.width(), 3);
    ASSERT_EQ(t.table.height(), 80);
    // Cells are addressed column first, then row. Column 0 is the path, and before any sort row i
    // belongs to song i.
    for (int i = 0; i < 80; ++i) {
      EXPECT_EQ(t.table.text(0, i), song_path(g, i));
      EXPECT_EQ(t.table.number(1, i), t.fresh);
      EXPECT_EQ(t.table.number(2, i), t.fresh);
    }
    EXPECT_EQ(stored(dir / t.file), t.table);
  }
  // Literal paths pin both ends of the catalogue, since the loop above takes its expected paths
  // from song_path and would not notice if that were wrong.
  EXPECT_EQ(g.play_list_history.text(0, 0), "part1/001.ogg");
  EXPECT_EQ(g.play_list_history.text(0, 79), "part3/060.ogg");
}

TEST_F(Playlists, ThreeTapsLeaveCounterTwoAndTheLastTimestamp) {
  Globals g = load();
  const std::string path = song_path(g, 21);
  // The counter starts at -1, so the taps take it to 0, 1 and 2: it holds one less than the number
  // of plays. The timestamp is replaced each time and not added up.
  for (double when : {1000.0, 2000.5, 3000.25}) {
    playlist_more_playing_add(g, dir.path(), path, 21);
    playlist_history_add(g, dir.path(), path, when, 21);
  }
  EXPECT_EQ(g.play_list_moreplaying.number(1, 21), 2);
  EXPECT_EQ(g.play_list_moreplaying.number(2, 21), 21);
  EXPECT_EQ(g.play_list_history.number(1, 21), 3000.25);
  EXPECT_EQ(g.play_list_history.number(2, 21), 21);
  EXPECT_EQ(g.play_list_moreplaying.number(1, 22), -1);  // others untouched

  // Both tables were saved by the taps themselves; no separate save call comes before this
  // restart.
  const Globals again = load();
  EXPECT_EQ(again.play_list_moreplaying, g.play_list_moreplaying);
  EXPECT_EQ(again.play_list_history, g.play_list_history);
}

TEST_F(Playlists, SortedTableSavedAndLoadedKeepsItsOrderAndRowsByPath) {
  Globals g = load();
  // From -1, song 40 reaches 2 with three plays, song 70 reaches 1 with two and song 5 reaches 0
  // with one. The sort on column 1 then puts them in rows 0, 1 and 2, ahead of the rows still at
  // -1.
  for (int song : {5, 40, 40, 70, 40, 70}) playlist_more_playing_add(g, dir.path(), song_path(g, song), song);
  g.play_list_moreplaying.sort_descending(1);
  // A sort alone is not saved; the next update saves the sorted order.
  playlist_more_playing_add(g, dir.path(), song_path(g, 5), 5);

  Globals again = load();
  // Loading must not put the rows back into song order. The checks below rely on the order that
  // was saved.
  ASSERT_EQ(again.play_list_moreplaying, g.play_list_moreplaying);
  const PlaylistTable& t = again.play_list_moreplaying;
  EXPECT_EQ(t.number(2, 0), 40);
  EXPECT_EQ(t.number(1, 0), 2);
  EXPECT_EQ(t.number(2, 1), 70);
  // Song 5 now sits in row 2. Its second play raised the counter there from 0 to 1 without moving
  // the row, although it now ties with song 70 above it.
  EXPECT_EQ(t.number(2, 2), 5);
  EXPECT_EQ(t.number(1, 2), 1);
  // Unplayed rows keep song-index order after the played ones.
  EXPECT_EQ(t.text(0, 3), song_path(g, 0));

  // The row is found by its path: song 70 is in row 1 after the reload, and its counter there goes
  // from 1 to 2. An update that used the song index as a row number would change row 70 instead.
  playlist_more_playing_add(again, dir.path(), song_path(g, 70), 70);
  EXPECT_EQ(again.play_list_moreplaying.number(1, 1), 2);
  EXPECT_EQ(stored(dir / "freq.file"), again.play_list_moreplaying);
}

TEST_F(Playlists, MyListAddAndRemoveKeepTheRow) {
  Globals g = load();
  playlist_mylist_add(g, dir.path(), song_path(g, 10), 1);
  // The last argument of playlist_mylist_add is the flag stored in column 1. The file is read
  // between the two calls to show that each one saves.
  EXPECT_EQ(stored(dir / "mylist.file")->number(1, 10), 1);
  playlist_mylist_add(g, dir.path(), song_path(g, 10), 0);
  const auto table = stored(dir / "mylist.file");
  // Removing a song only sets its flag back to 0. The table keeps one row per song, so the height
  // stays 80.
  ASSERT_EQ(table->height(), 80);
  EXPECT_EQ(table->text(0, 10), song_path(g, 10));
  EXPECT_EQ(table->number(1, 10), 0);
}

TEST_F(Playlists, UpdateFindsEveryMatchingRowAndSavesEvenWithoutOne) {
  PlaylistTable small(3, 3);
  // Rows 0 and 2 share one path and row 1 has another, so an update that stopped at its first
  // match would leave row 2 at -1.
  for (int r = 0; r < 3; ++r) {
    small.set(0, r, std::string(r == 1 ? "part1/093.ogg" : "part1/001.ogg"));
    small.set(1, r, -1.0);
    small.set(2, r, -1.0);
  }
  put(dir / "history.file", playlist_file(small));
  Globals g = load();
  ASSERT_EQ(g.play_list_history, small);  // fewer rows than songs loads as it is

  // One call must write 42 to rows 0 and 2 and leave row 1 alone.
  playlist_history_add(g, dir.path(), "part1/001.ogg", 42, 0);
  EXPECT_EQ(g.play_list_history.number(1, 0), 42);
  EXPECT_EQ(g.play_list_history.number(1, 2), 42);
  EXPECT_EQ(g.play_list_history.number(1, 1), -1);

  // A song without a row is never recorded, but the table is still saved.
  std::filesystem::remove(dir / "history.file");
  // With the file removed, its return can only come from the save. The copy shows that the unknown
  // song neither changed a row nor added one.
  const PlaylistTable before = g.play_list_history;
  playlist_history_add(g, dir.path(), song_path(g, 50), 43, 50);
  EXPECT_EQ(g.play_list_history, before);
  EXPECT_EQ(stored(dir / "history.file"), before);
}

TEST_F(Playlists, UnusableFileIsKeptAsideAndTheTableCreatedAnew) {
  // This one parses as a table and has the right number of rows; only its width is wrong.
  const PlaylistTable narrow(2, 80);
  const std::string full = playlist_file(PlaylistTable(3, 80));
  // The first literal is split after \x7f because a hex escape takes in every hex digit that
  // follows, and the E would become part of it.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"garbage", "\x7f" "ELF\x01\x02 not an ini file at all"},
      {"empty", ""},
      {"no playlist key", "[playlist]\nother = 1\n"},
      {"not a table", "[playlist]\nvalue = {\"hello\": 1}\n"},
      {"two columns", playlist_file(narrow)},
      {"truncated", full.substr(0, full.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A shared folder would still hold the earlier case's copy, and the next damaged file would
    // then be kept as .bad.1 and not .bad.
    TempDir fresh;
    put(fresh / "freq.file", c.bytes);
    Globals g = with_catalogue();
    playlist_create(g, fresh.path());

    ASSERT_TRUE(path_exists(fresh / "freq.file.bad"));
    EXPECT_EQ(slurp(fresh / "freq.file.bad"), c.bytes);
    ASSERT_EQ(g.play_list_moreplaying.height(), 80);
    EXPECT_EQ(g.play_list_moreplaying.text(0, 7), song_path(g, 7));
    EXPECT_EQ(g.play_list_moreplaying.number(1, 7), -1);
    EXPECT_EQ(stored(fresh / "freq.file"), g.play_list_moreplaying);

    // The next start loads the new file and keeps no further copy.
    Globals again = with_catalogue();
    // A .bad.1 here would mean that the table just written was itself taken for a damaged file.
    playlist_create(again, fresh.path());
    EXPECT_EQ(again.play_list_moreplaying, g.play_list_moreplaying);
    EXPECT_FALSE(path_exists(fresh / "freq.file.bad.1"));
  }
}

// The new file once carried the damage on: 480 KB of binary before the table
// from 1 MB of random bytes, growing on every play.
TEST_F(Playlists, TableCreatedAnewIsStoredAloneWhateverTheDamage) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(11);
  std::string random(1 << 20, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  const std::string table_line = playlist_file(PlaylistTable(3, 80));
  // The last case drops the good header line and puts one without its closing bracket in front of
  // an intact value line, so the table text is whole but its section is not.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"random bytes", random},
      {"keys around a broken table", "[other]\nkey = 1\n[playlist]\nvalue = {\"width\":3\n"},
      {"unclosed section", "[playlist\n" + table_line.substr(table_line.find('\n') + 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir fresh;
    put(fresh / "history.file", c.bytes);
    Globals g = with_catalogue();
    playlist_create(g, fresh.path());
    EXPECT_EQ(slurp(fresh / "history.file.bad"), c.bytes);
    // The whole file is compared, because stored() looks up one key and would not notice leftover
    // bytes around it.
    EXPECT_EQ(slurp(fresh / "history.file"), playlist_file(g.play_list_history));

    // Plays rewrite the table and nothing more.
    playlist_history_add(g, fresh.path(), song_path(g, 1), 5, 1);
    // The second play starts from the file the first one wrote, so anything carried over or
    // growing from save to save would show in the comparison below.
    playlist_history_add(g, fresh.path(), song_path(g, 1), 6, 1);
    EXPECT_EQ(slurp(fresh / "history.file"), playlist_file(g.play_list_history));
  }
}

TEST_F(Playlists, NamedPipeInPlaceOfATableDoesNotStopTheStart) {
  // An ordinary open of a pipe for reading waits until a writer comes, so a regression here would
  // hang the test and not fail a check.
  ASSERT_TRUE(test::make_fifo(dir / "mylist.file"));
  Globals g = load();
  EXPECT_EQ(g.play_list_mylist.height(), 80);
  playlist_mylist_add(g, dir.path(), song_path(g, 4), 1);
  // The change lives in memory for this run, while the save must not put a regular file in the
  // pipe's place.
  EXPECT_EQ(g.play_list_mylist.number(1, 4), 1);
  EXPECT_EQ(std::filesystem::status(dir / "mylist.file").type(), std::filesystem::file_type::fifo);
}

TEST_F(Playlists, OlderBadCopyIsNeverOverwritten) {
  // The older copy's content differs from the damaged file below, so it cannot stand in for it and
  // the new copy needs the next free name, .bad.1.
  put(dir / "mylist.file.bad", "an older damaged list");
  put(dir / "mylist.file", "[playlist]\nvalue = {\"width\":3,\"hei");
  const Globals g = load();
  EXPECT_EQ(slurp(dir / "mylist.file.bad"), "an older damaged list");
  EXPECT_EQ(slurp(dir / "mylist.file.bad.1"), "[playlist]\nvalue = {\"width\":3,\"hei");
  EXPECT_EQ(g.play_list_mylist.height(), 80);
}

TEST_F(Playlists, SongIndexOutsideTheCatalogueResetsTheRow) {
  Globals g = with_catalogue();
  playlist_create(g, dir.path());
  PlaylistTable edited = g.play_list_history;
  // Each pair goes into columns 1 and 2 of one row. With 80 songs the valid indices run from 0 to
  // 79, so 500 is out of range and 4 is kept.
  const Cell edits[][2] = {
      {100.0, 500.0},                 // no such song
      {100.0, 1.5},                   // not an index
      {100.0, std::string("x")},      // not a number
      {std::string("when"), 3.0},     // no timestamp
      {100.0, 4.0},                   // valid, kept
  };
  for (int r = 0; r < 5; ++r) {
    edited.set(1, r, edits[r][0]);
    edited.set(2, r, edits[r][1]);
  }
  const std::string bytes = playlist_file(edited);
  put(dir / "history.file", bytes);

  const Globals again = load();
  // One bad cell resets both values of its row: row 0 loses its good timestamp of 100 because of
  // the index 500.
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(again.play_list_history.number(1, r), -1) << r;
    EXPECT_EQ(again.play_list_history.number(2, r), -1) << r;
  }
  EXPECT_EQ(again.play_list_history.number(1, 4), 100);
  EXPECT_EQ(again.play_list_history.number(2, 4), 4);
  // Resetting rows loses data, so the file is kept aside even though most of its table was usable.
  EXPECT_EQ(slurp(dir / "history.file.bad"), bytes);
}

TEST_F(Playlists, FailedSaveLeavesTheOldFileWhole) {
  Globals g = load();
  const std::string before = slurp(dir / "history.file");
  {
    // The limit holds for the whole process, so the block confines it to this one save.
    const test::DiskFull full;
    playlist_history_add(g, dir.path(), song_path(g, 3), 99, 3);
  }
  EXPECT_EQ(g.play_list_history.number(1, 3), 99);  // memory has it
  EXPECT_EQ(slurp(dir / "history.file"), before);
}

TEST_F(Playlists, UnreadableFileIsNeitherReplacedNorFatal) {
  // A folder under the file's name cannot be read as a file even by root, so the case works
  // whatever user runs the tests.
  std::filesystem::create_directory(dir / "freq.file");
  Globals g = load();
  EXPECT_EQ(g.play_list_moreplaying.height(), 80);
  playlist_more_playing_add(g, dir.path(), song_path(g, 0), 0);
  // A first play takes the new row from -1 to 0, in memory only.
  EXPECT_EQ(g.play_list_moreplaying.number(1, 0), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "freq.file"));
}

TEST_F(Playlists, DeleteCodesRemoveTheirFilesOnly) {
  // Code 1 removes all three files, and 2, 3 and 4 remove history, freq and mylist in turn. Any
  // other code in the list must remove nothing.
  const struct {
    int code;
    bool history, freq, mylist;  // still present afterwards
  } cases[] = {
      {1, false, false, false}, {2, false, true, true}, {3, true, false, true},
      {4, true, true, false},   {0, true, true, true},  {5, true, true, true},
      {-1, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TempDir fresh;
    Globals g = with_catalogue();
    playlist_create(g, fresh.path());
    playlist_mylist_add(g, fresh.path(), song_path(g, 1), 1);
    const Globals before = g;

    delete_playlist_scr(fresh.path(), c.code);
    EXPECT_EQ(path_exists(fresh / "history.file"), c.history);
    EXPECT_EQ(path_exists(fresh / "freq.file"), c.freq);
    EXPECT_EQ(path_exists(fresh / "mylist.file"), c.mylist);
    // The deletion is given only the folder and the code, so tables already loaded keep their
    // content. A later update in the same run would write its table back to disk.
    EXPECT_EQ(g.play_list_mylist, before.play_list_mylist);
  }
}

TEST_F(Playlists, AfterDeletingMyListOnlyItStartsEmpty) {
  Globals g = load();
  playlist_mylist_add(g, dir.path(), song_path(g, 2), 1);
  playlist_more_playing_add(g, dir.path(), song_path(g, 2), 2);
  delete_playlist_scr(dir.path(), 4);

  const Globals again = load();
  EXPECT_EQ(again.play_list_mylist.number(1, 2), 0);
  // A counter of 0 is one recorded play and not an empty row, which would read -1. So this shows
  // that the freq table survived.
  EXPECT_EQ(again.play_list_moreplaying.number(1, 2), 0);
  // An absent file is an ordinary first run and not damage, so there is nothing to keep aside.
  EXPECT_FALSE(path_exists(dir / "mylist.file.bad"));
}

}  // namespace
}  // namespace murattal
