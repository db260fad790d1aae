// Tests of the atomic file write, the whole-file read and the kept-aside copies:
// a failed write must leave the old file whole and no temporary file behind, and
// writers on one folder must never share a temporary.
#include "store/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "store/notice_sink.h"
#include "store/store_test_util.h"
#include "test_util.h"

namespace murattal {
namespace {

using test::DiskFull;
using test::names_in;
using test::put;
using test::slurp;
using test::TempDir;
using namespace std::string_view_literals;
using Names = std::set<std::string>;

TEST(SafeWrite, CreatesAndReplacesWithoutLeavingATemporary) {
  TempDir dir;
  const auto file = dir / "setting.ini";
  ASSERT_TRUE(safe_write(file, "first"));
  EXPECT_EQ(slurp(file), "first");
  ASSERT_TRUE(safe_write(file, "sec\0nd"sv));
  EXPECT_EQ(slurp(file), std::string("sec\0nd"sv));
  ASSERT_TRUE(safe_write(file, ""));
  EXPECT_EQ(slurp(file), "");
  EXPECT_EQ(names_in(dir.path()), Names{"setting.ini"});
}

// Another writer's temporary under the old fixed name, or a link planted at it,
// is neither truncated nor followed.
TEST(SafeWrite, NeverTouchesAnotherWritersTemporary) {
  TempDir dir;
  const auto file = dir / "theme";
  put(dir / "theme.tmp", "another writer's half-written file");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "theme.tmp.1");
  ASSERT_TRUE(safe_write(file, "new"));
  EXPECT_EQ(slurp(file), "new");
  EXPECT_EQ(slurp(dir / "theme.tmp"), "another writer's half-written file");
  EXPECT_FALSE(path_exists(dir / "elsewhere"));
  EXPECT_EQ(names_in(dir.path()), (Names{"theme", "theme.tmp", "theme.tmp.1"}));
}

// Two writers replacing one file at once: every read sees one whole version.
TEST(SafeWrite, ConcurrentWritersNeverMixTheirBytes) {
  TempDir dir;
  const auto file = dir / "favfile";
  const std::string a(4096, 'a'), b(4096, 'b');
  ASSERT_TRUE(safe_write(file, a));
  auto writer = [&](const std::string& bytes, bool& ok) {
    for (int n = 0; n < 100; ++n) ok = safe_write(file, bytes) && ok;
  };
  bool ok_a = true, ok_b = true;
  std::thread ta(writer, std::cref(a), std::ref(ok_a));
  std::thread tb(writer, std::cref(b), std::ref(ok_b));
  int torn = 0;
  for (int n = 0; n < 300; ++n) {
    const auto seen = read_file_bytes(file);
    if (!seen || (*seen != a && *seen != b)) ++torn;
  }
  ta.join();
  tb.join();
  EXPECT_TRUE(ok_a && ok_b);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(names_in(dir.path()), Names{"favfile"});
}

TEST(SafeWrite, FullDiskLeavesTheOldFileWholeAndSaysSo) {
  TempDir dir;
  const auto file = dir / "favfile";
  put(file, "[fav]\nkeyy3 = 1\n");
  std::vector<Notice> notices;
  {
    const DiskFull full;
    EXPECT_FALSE(safe_write(file, "replacement"));
    EXPECT_FALSE(store_file(DataFile(file, {nullptr, &notices}), "replacement"));
  }
  EXPECT_EQ(slurp(file), "[fav]\nkeyy3 = 1\n");
  EXPECT_EQ(names_in(dir.path()), Names{"favfile"});
  EXPECT_EQ(notices, (std::vector<Notice>{{NoticeKind::cannot_save, file}}));
}

TEST(SafeWrite, TargetThatIsAFolderFailsAndRemovesTheTemporary) {
  TempDir dir;
  const auto target = dir / "history.file";
  std::filesystem::create_directory(target);
  EXPECT_FALSE(safe_write(target, "table"));
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(names_in(dir.path()), Names{"history.file"});
}

TEST(SafeWrite, ReadOnlyFolderLeavesTheOldFileWhole) {
  if (test::running_as_root()) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  const auto file = dir / "artist";
  put(file, "[artist_i]\nvalue = 2\n");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);

  EXPECT_FALSE(safe_write(file, "replacement"));
  EXPECT_EQ(slurp(file), "[artist_i]\nvalue = 2\n");
  EXPECT_EQ(names_in(dir.path()), Names{"artist"});
}

TEST(SafeWrite, ReadFileBytesTakesRegularFilesOnly) {
  TempDir dir;
  EXPECT_FALSE(read_file_bytes(dir / "absent"));
  EXPECT_FALSE(read_file_bytes(dir.path()));  // a folder is not a file
  const std::string binary("a\0b\r\n\xff"sv);
  put(dir / "bin", binary);
  EXPECT_EQ(read_file_bytes(dir / "bin"), binary);
  std::filesystem::create_symlink(dir / "bin", dir / "link");
  EXPECT_EQ(read_file_bytes(dir / "link"), binary);
  // A pipe with no writer would block an ordinary open for ever; a device
  // such as /dev/zero would never end.
  ASSERT_TRUE(test::make_fifo(dir / "pipe"));
  EXPECT_FALSE(read_file_bytes(dir / "pipe"));
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  EXPECT_FALSE(read_file_bytes(dir / "zero"));
}

// With a bound a read stops one byte past it, so that a larger file shows; with
// streams a device is read to the bound and a pipe to its end, and a pipe
// without a writer ends at once instead of waiting.
TEST(SafeWrite, ReadFileBytesWithABoundAndStreams) {
  TempDir dir;
  put(dir / "ten", "0123456789");
  EXPECT_EQ(read_file_bytes(dir / "ten", {.max_bytes = 10}), "0123456789");
  EXPECT_EQ(read_file_bytes(dir / "ten", {.max_bytes = 4}), "01234");
  EXPECT_EQ(read_file_bytes(std::filesystem::path("/dev/zero"), {.max_bytes = 100000, .streams = true}), std::string(100001, '\0'));
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "abc", 3), 3);
  ::close(ends[1]);
  EXPECT_EQ(read_file_bytes(std::filesystem::path("/proc/self/fd") / std::to_string(ends[0]), {.streams = true}), "abc");
  ::close(ends[0]);
  ASSERT_TRUE(test::make_fifo(dir / "pipe"));
  EXPECT_EQ(read_file_bytes(dir / "pipe", {.streams = true}), "");
  const auto folder = read_file_bytes(dir.path(), {.streams = true});
  const int error = errno;
  EXPECT_FALSE(folder);
  EXPECT_EQ(error, EISDIR);
}

TEST(SafeWrite, StaleTemporariesGoAndNothingElse) {
  TempDir dir;
  const Names kept{"theme", "theme.tmp", "notes.tmp-0123", "theme.tmp-0123456789ABCDEF",
                   "folder.tmp-0123456789abcdef"};
  put(dir / "theme", "[theme]\nvalue = 1\n");
  put(dir / "theme.tmp", "an old fixed-name temporary");
  put(dir / "notes.tmp-0123", "a user's file");
  put(dir / "theme.tmp-0123456789ABCDEF", "not our digits");
  std::filesystem::create_directory(dir / "folder.tmp-0123456789abcdef");
  put(dir / "theme.tmp-0123456789abcdef", "left by a killed writer");
  put(dir / "history.file.tmp-fedcba9876543210", "left by a killed writer");
  remove_stale_temporaries(dir.path());
  EXPECT_EQ(names_in(dir.path()), kept);
}

TEST(KeepBadCopy, NumbersCopiesAndNeverOverwritesAnOlderOne) {
  TempDir dir;
  std::vector<Notice> notices;
  const DataFile file(dir / "freq.file", {nullptr, &notices});

  EXPECT_EQ(keep_bad_copy(file, "garbage one"), dir / "freq.file.bad");
  // The same content again reuses its copy instead of piling up new ones.
  EXPECT_EQ(keep_bad_copy(file, "garbage one"), dir / "freq.file.bad");
  EXPECT_EQ(keep_bad_copy(file, "garbage two"), dir / "freq.file.bad.1");
  EXPECT_EQ(keep_bad_copy(file, "garbage three"), dir / "freq.file.bad.2");

  EXPECT_EQ(slurp(dir / "freq.file.bad"), "garbage one");
  EXPECT_EQ(slurp(dir / "freq.file.bad.1"), "garbage two");
  EXPECT_EQ(slurp(dir / "freq.file.bad.2"), "garbage three");
  EXPECT_EQ(notices, (std::vector<Notice>{{NoticeKind::set_aside, dir / "freq.file.bad"},
                                          {NoticeKind::set_aside, dir / "freq.file.bad.1"},
                                          {NoticeKind::set_aside, dir / "freq.file.bad.2"}}));
}

TEST(KeepBadCopy, FailsQuietlyWhenNoCopyCanBeWritten) {
  TempDir dir;
  const auto file = dir / "mylist.file";
  // "<name>.bad" taken by a folder, and no room for "<name>.bad.1".
  std::filesystem::create_directory(dir / "mylist.file.bad");
  const DiskFull full;
  EXPECT_FALSE(keep_bad_copy(file, "content"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "mylist.file.bad"));
  EXPECT_EQ(names_in(dir.path()), Names{"mylist.file.bad"});
}

}  // namespace
}  // namespace murattal
