// The resume places over their file: nothing written until a place is kept, kept
// places read back after a restart, and damaged files or rows kept aside.
#include "store/resume_positions.h"

#include <gtest/gtest.h>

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

// The same layout as a playlist file under another section.
// DamagedRowsAreDroppedAndTheOriginalKeptAside compares a saved file with it byte for byte.
std::string resume_file(const PlaylistTable& table) { return "[resume]\nvalue = " + table.serialise() + "\n"; }

// A fresh start over the folder: new Globals, then the load. Calling it again on the same folder
// plays the part of a restart.
Globals loaded(const std::filesystem::path& dir) {
  Globals g = with_catalogue();
  resume_load(g, dir);
  return g;
}

TEST(ResumePositions, KeptPlacesReadBackAfterARestartAndAbsentWritesNothing) {
  TempDir dir;
  Globals g = loaded(dir.path());
  // Unlike the playlist tables, this one starts without rows and gains one when a song's place is
  // first kept.
  EXPECT_EQ(g.resume_positions.height(), 0);
  EXPECT_TRUE(test::names_in(dir.path()).empty());  // no file until a place is kept
  EXPECT_EQ(resume_place(g, "part1/001.ogg"), std::nullopt);

  // A place is the position followed by the length.
  resume_keep(g, dir.path(), "part1/001.ogg", {125.5, 600});
  resume_keep(g, dir.path(), "part2/050.ogg", {40, 900});
  resume_keep(g, dir.path(), "part1/001.ogg", {130, 600});  // the same song keeps one row
  resume_keep(g, dir.path(), "part3/090.ogg", {-3, -1});     // read before the start: 0
  // Four calls for three songs: the second place for part1/001.ogg replaced its first one.
  EXPECT_EQ(g.resume_positions.height(), 3);

  const Globals again = loaded(dir.path());
  // The row given as {-3, -1} survives the reload, although loading drops rows with negative
  // numbers. So both values must become 0 before the table is saved.
  EXPECT_EQ(again.resume_positions, g.resume_positions);
  EXPECT_EQ(resume_place(again, "part1/001.ogg"), (ResumePlace{130, 600}));
  EXPECT_EQ(resume_place(again, "part2/050.ogg"), (ResumePlace{40, 900}));
  EXPECT_EQ(resume_place(again, "part3/090.ogg"), (ResumePlace{0, 0}));
  // Neither a temporary nor a .bad copy may be left beside the file.
  EXPECT_EQ(test::names_in(dir.path()), std::set<std::string>{"resume.file"});
}

TEST(ResumePositions, DamagedRowsAreDroppedAndTheOriginalKeptAside) {
  TempDir dir;
  PlaylistTable edited(3, 6);
  // The columns are path, position and length. For a repeated path the first row wins, so the
  // place stays at 100 and not 300.
  const Cell rows[][3] = {
      {std::string("part1/001.ogg"), 100.0, 600.0},  // kept
      {std::string("part1/002.ogg"), -5.0, 600.0},   // a position before the start
      {std::string("part1/003.ogg"), std::string("x"), 600.0},
      {7.0, 100.0, 600.0},                            // no path
      {std::string("part1/001.ogg"), 300.0, 600.0},  // a second row of a path
      {std::string("part1/004.ogg"), 50.0, -1.0},    // a negative length
  };
  // The array is indexed row first, but set() takes the column first.
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 3; ++c) edited.set(c, r, rows[r][c]);
  const std::string bytes = resume_file(edited);
  put(dir / "resume.file", bytes);

  const Globals g = loaded(dir.path());
  EXPECT_EQ(g.resume_positions.height(), 1);
  EXPECT_EQ(resume_place(g, "part1/001.ogg"), (ResumePlace{100, 600}));
  EXPECT_EQ(slurp(dir / "resume.file.bad"), bytes);
  // No place was kept since the load, so the load itself must have written the cleaned table back.
  EXPECT_EQ(slurp(dir / "resume.file"), resume_file(g.resume_positions));
}

TEST(ResumePositions, AFileWithoutATableIsKeptAsideAndStartsEmpty) {
  // The binary case gives its length of 10 because it begins with a zero byte, at which a plain C
  // string would end and leave the case empty.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"broken table", "[resume]\nvalue = {\"width\":3,\"hei\n"},
      {"two columns", resume_file(PlaylistTable(2, 4))},
      {"binary", std::string("\x00\xff\x10[resume", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put(dir / "resume.file", c.bytes);
    std::vector<Notice> notices;
    Globals g = with_catalogue();
    // This start passes a DataFolder in place of a bare path, so that the load's notices are
    // collected in the vector.
    resume_load(g, DataFolder(dir.path(), StoreIo{nullptr, &notices}));
    EXPECT_EQ(g.resume_positions.height(), 0);
    EXPECT_EQ(slurp(dir / "resume.file.bad"), c.bytes);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0].kind, NoticeKind::set_aside);
    // Kept places go on from the empty table.
    resume_keep(g, dir.path(), "part1/001.ogg", {90, 600});
    // Reading through a new load shows that the place reached the file and not just memory.
    EXPECT_EQ(resume_place(loaded(dir.path()), "part1/001.ogg"), (ResumePlace{90, 600}));
  }
}

TEST(ResumePositions, AFolderInPlaceReadsAsNoPlacesAndIsNeverReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir / "resume.file");
  std::vector<Notice> notices;
  // The load and the later keep report into the same vector, so the first notice is the load's.
  const DataFolder folder(dir.path(), StoreIo{nullptr, &notices});
  Globals g = with_catalogue();
  resume_load(g, folder);
  EXPECT_EQ(g.resume_positions.height(), 0);
  resume_keep(g, folder, "part1/001.ogg", {90, 600});
  EXPECT_TRUE(std::filesystem::is_directory(dir / "resume.file"));
  EXPECT_EQ(resume_place(g, "part1/001.ogg"), (ResumePlace{90, 600}));  // kept for this run
  ASSERT_FALSE(notices.empty());
  // The kind tells a file that could not be read from one that was read, found damaged and set
  // aside.
  EXPECT_EQ(notices[0].kind, NoticeKind::unreadable);
}

}  // namespace
}  // namespace murattal
