// Tests of the data folder's lock: one owner at a time, a second instance stopped
// before it touches anything, and a lock file that is not a file never stalls.
#include "store/data_folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "store/store_test_util.h"
#include "test_util.h"

namespace murattal {
namespace {

using test::names_in;
using test::put;
using test::slurp;
using test::TempDir;
using State = DataFolderLock::State;

TEST(DataFolderLock, OneOwnerAtATime) {
  TempDir dir;
  {
    // The inner block ends this lock's life before the last check, which can only see the folder
    // free again if destruction releases it.
    const DataFolderLock first(dir.path());
    ASSERT_EQ(first.state(), State::owned);
    std::ostringstream quiet;
    EXPECT_TRUE(first.may_run(quiet));
    EXPECT_EQ(quiet.str(), "");

    // Both locks live in one process, so the lock has to conflict between two objects and not just
    // between processes; a POSIX record lock taken with fcntl would let this second one through.
    const DataFolderLock second(dir.path());
    EXPECT_EQ(second.state(), State::busy);
    std::ostringstream err;
    EXPECT_FALSE(second.may_run(err));
    EXPECT_NE(err.str().find("in use by another murattal"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(dir.path().string()), std::string::npos) << err.str();
  }
  // Released with its owner.
  EXPECT_EQ(DataFolderLock(dir.path()).state(), State::owned);
}

TEST(DataFolderLock, OnlyTheOwnerClearsStaleTemporaries) {
  TempDir dir;
  const std::string stale = "theme.tmp-0123456789abcdef";
  // Taken before the stale file is written, because gaining ownership clears such files, as the
  // second half of this test shows.
  const DataFolderLock owner(dir.path());
  put(dir / stale, "another writer's file in progress");
  const auto before = names_in(dir.path());
  const DataFolderLock second(dir.path());
  ASSERT_EQ(second.state(), State::busy);
  EXPECT_EQ(names_in(dir.path()), before);
  EXPECT_EQ(slurp(dir / stale), "another writer's file in progress");

  TempDir other;
  put(other / stale, "left by a killed writer");
  const DataFolderLock fresh(other.path());
  // The temporary is gone, and the lock's own file is all that remains in the folder.
  EXPECT_EQ(names_in(other.path()), std::set<std::string>{".lock"});
}

TEST(DataFolderLock, LockFileThatIsNotAFileIsReportedAndTheAppRuns) {
  TempDir dir;
  // Opening a pipe for reading normally blocks until a writer appears, so a plain blocking open in
  // the constructor would hang the test here.
  ASSERT_TRUE(test::make_fifo(dir / ".lock"));
  const DataFolderLock pipe(dir.path());
  EXPECT_EQ(pipe.state(), State::unavailable);
  std::ostringstream err;
  // Unlike busy, unavailable lets the app go on, with a warning as the only effect.
  EXPECT_TRUE(pipe.may_run(err));
  EXPECT_NE(err.str().find("cannot lock"), std::string::npos) << err.str();

  TempDir other;
  std::filesystem::create_directory(other / ".lock");
  EXPECT_EQ(DataFolderLock(other.path()).state(), State::unavailable);
  EXPECT_EQ(DataFolderLock(other / "absent").state(), State::unavailable);
}

TEST(DataFolderLock, LockFileInAReadOnlyFolderStillLocks) {
  // Root bypasses the permission bits, so the folder would not really be read-only.
  if (test::running_as_root()) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  { const DataFolderLock once(dir.path()); }
  // The lock above has already created .lock; without write permission on the folder a new one
  // could not be added, so the locks below must work with the existing file.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
  const DataFolderLock first(dir.path());
  EXPECT_EQ(first.state(), State::owned);
  EXPECT_EQ(DataFolderLock(dir.path()).state(), State::busy);
}

// The app itself: a second instance on a folder in use exits 1 having written
// nothing, and says why.
TEST(DataFolderLock, SecondInstanceOfTheAppStopsUntouched) {
  TempDir dir;
  const DataFolderLock running(dir.path());
  ASSERT_EQ(running.state(), State::owned);
  put(dir / "script", "frames 200\n");
  // Taken after the script is written, so the names already include it and .lock.
  const auto before = names_in(dir.path());
  const std::string command = std::string(MURATTAL_BINARY) + " --headless --script '" +
                              (dir / "script").string() + "' --workdir '" + dir.path().string() +
                              "' 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string said;
  char buffer[512];
  // Reads until the child closes its output, so it cannot stall on a full pipe while pclose waits
  // for it.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) said.append(buffer, n);
  const int status = ::pclose(out);
  // The exit code has meaning only after a normal exit, not after death by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(said.find("in use by another murattal"), std::string::npos) << said;
  EXPECT_EQ(names_in(dir.path()), before);
}

}  // namespace
}  // namespace murattal
