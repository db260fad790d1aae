// Tests of the atomic file write, the whole-file read and the kept-aside copies:
// a failed write must leave the old file whole and no temporary file behind.
#include "store/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_util.h"

namespace murattal {
namespace {

using test::put;
using test::slurp;
using test::TempDir;
using namespace std::string_view_literals;

TEST(SafeWrite, CreatesAndReplacesWithoutLeavingTheTemporary) {
  TempDir dir;
  const auto file = dir / "setting.ini";
  ASSERT_TRUE(safe_write(file, "first"));
  EXPECT_EQ(slurp(file), "first");
  ASSERT_TRUE(safe_write(file, "sec\0nd"sv));
  EXPECT_EQ(slurp(file), std::string("sec\0nd"sv));
  ASSERT_TRUE(safe_write(file, ""));
  EXPECT_EQ(slurp(file), "");
  EXPECT_FALSE(path_exists(safe_write_temp_path(file)));
}

TEST(SafeWrite, StaleTemporaryFromACrashDoesNotBlockTheWrite) {
  TempDir dir;
  const auto file = dir / "theme";
  put(safe_write_temp_path(file), "half-written leftover that is longer");
  ASSERT_TRUE(safe_write(file, "new"));
  EXPECT_EQ(slurp(file), "new");
  EXPECT_FALSE(path_exists(safe_write_temp_path(file)));
}

// The temporary path taken by a folder makes the write fail even for root.
TEST(SafeWrite, FailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const auto file = dir / "favfile";
  put(file, "[fav]\nkeyy3 = 1\n");
  std::filesystem::create_directory(safe_write_temp_path(file));

  EXPECT_FALSE(safe_write(file, "replacement"));
  EXPECT_EQ(slurp(file), "[fav]\nkeyy3 = 1\n");
  EXPECT_TRUE(std::filesystem::is_directory(safe_write_temp_path(file)));
}

TEST(SafeWrite, TargetThatIsAFolderFailsAndRemovesTheTemporary) {
  TempDir dir;
  const auto target = dir / "history.file";
  std::filesystem::create_directory(target);
  EXPECT_FALSE(safe_write(target, "table"));
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_FALSE(path_exists(safe_write_temp_path(target)));
}

TEST(SafeWrite, ReadOnlyFolderLeavesTheOldFileWhole) {
  if (test::running_as_root()) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  const auto file = dir / "artist";
  put(file, "[artist_i]\nvalue = 2\n");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);

  EXPECT_FALSE(safe_write(file, "replacement"));
  EXPECT_EQ(slurp(file), "[artist_i]\nvalue = 2\n");
  EXPECT_FALSE(path_exists(safe_write_temp_path(file)));
}

TEST(SafeWrite, ReadFileBytes) {
  TempDir dir;
  EXPECT_FALSE(read_file_bytes(dir / "absent"));
  EXPECT_FALSE(read_file_bytes(dir.path()));  // a folder is not a file
  const std::string binary("a\0b\r\n\xff"sv);
  put(dir / "bin", binary);
  EXPECT_EQ(read_file_bytes(dir / "bin"), binary);
}

TEST(KeepBadCopy, NumbersCopiesAndNeverOverwritesAnOlderOne) {
  TempDir dir;
  const auto file = dir / "freq.file";

  EXPECT_EQ(keep_bad_copy(file, "garbage one"), dir / "freq.file.bad");
  // The same content again reuses its copy instead of piling up new ones.
  EXPECT_EQ(keep_bad_copy(file, "garbage one"), dir / "freq.file.bad");
  EXPECT_EQ(keep_bad_copy(file, "garbage two"), dir / "freq.file.bad.1");
  EXPECT_EQ(keep_bad_copy(file, "garbage three"), dir / "freq.file.bad.2");

  EXPECT_EQ(slurp(dir / "freq.file.bad"), "garbage one");
  EXPECT_EQ(slurp(dir / "freq.file.bad.1"), "garbage two");
  EXPECT_EQ(slurp(dir / "freq.file.bad.2"), "garbage three");
}

TEST(KeepBadCopy, FailsQuietlyWhenNoCopyCanBeWritten) {
  TempDir dir;
  const auto file = dir / "mylist.file";
  // "<name>.bad" taken by a folder whose temporary path is blocked as well.
  std::filesystem::create_directory(dir / "mylist.file.bad");
  std::filesystem::create_directory(safe_write_temp_path(dir / "mylist.file.bad.1"));
  EXPECT_FALSE(keep_bad_copy(file, "content"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "mylist.file.bad"));
}

}  // namespace
}  // namespace murattal
