// Tests of the store's notices: recorded into the list the data folder names, and
// shown by the engine once per file and run, as a message per kind naming every
// file, and a line for stderr per file.
#include "store/notice_sink.h"

#include <gtest/gtest.h>

#include "app/harness.h"
#include "store/store_test_util.h"
#include "test_util.h"

namespace murattal {
namespace {

using test::put;
using testing::Harness;

// Each data folder records into its own list, each notice once; a folder with no
// list drops them, and a file of the folder records into the folder's list.
TEST(Notices, RecordedIntoTheFoldersOwnListOnlyOnce) {
  std::vector<Notice> first, second;
  const DataFolder a("a", {nullptr, &first}), b("b", {nullptr, &second}), none("c");
  record_notice(none, NoticeKind::cannot_save, "dropped");
  record_notice(a, NoticeKind::cannot_save, "x");
  record_notice(b, NoticeKind::set_aside, "y");
  record_notice(b, NoticeKind::set_aside, "y");
  record_notice(a / "x", NoticeKind::cannot_save, "x");
  record_notice(a / "z", NoticeKind::cannot_save, "z");
  EXPECT_EQ(first, (std::vector<Notice>{{NoticeKind::cannot_save, "x"}, {NoticeKind::cannot_save, "z"}}));
  EXPECT_EQ(second, (std::vector<Notice>{{NoticeKind::set_aside, "y"}}));
}

TEST(Notices, EachFileIsTakenOncePerRunAndEachKindNamesAllItsFiles) {
  StoreNotices n;
  n.pending = {{NoticeKind::cannot_save, "a"}, {NoticeKind::set_aside, "b"}, {NoticeKind::cannot_save, "c"},
               {NoticeKind::cannot_save, "a"}};
  const std::vector<Notice> first = take_new_notices(n);
  EXPECT_EQ(first, (std::vector<Notice>{
                       {NoticeKind::cannot_save, "a"}, {NoticeKind::set_aside, "b"}, {NoticeKind::cannot_save, "c"}}));
  EXPECT_TRUE(n.pending.empty());
  const std::vector<std::string> messages = notice_messages(first);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(test::has(messages[0], "تعذّر الحفظ") && test::has(messages[0], "\na\nc")) << messages[0];
  EXPECT_TRUE(test::has(messages[1], "تالف") && test::has(messages[1], "b")) << messages[1];
  n.pending = {{NoticeKind::set_aside, "b"}, {NoticeKind::set_aside, "d"}, {NoticeKind::unreadable, "e"}};
  EXPECT_EQ(take_new_notices(n), (std::vector<Notice>{{NoticeKind::set_aside, "d"}, {NoticeKind::unreadable, "e"}}));
}

using test::has;

// Damaged files at start: one message naming every copy and saying the readable
// values were kept, a line for standard error per file, and nothing more for
// them on later frames or restarts; a file damaged later gets its own message.
TEST(StoreNoticesInTheApp, EveryDamagedFileIsNamedOnce) {
  Harness h;
  put(h.dir() / "artist", "[artist_i]\nvalue = 1\n[artist_i\n");
  put(h.dir() / "favfile", "garbage without an equals sign\n");
  put(h.dir() / "history.file", "[list]\nvalue = \"not a table\n");
  h.frames(1);
  ASSERT_EQ(h.sim.messages().size(), 1u);
  const std::string& message = h.sim.messages()[0];
  EXPECT_TRUE(has(message, "تالف")) << message;
  EXPECT_TRUE(has(message, "ما أمكن قراءته")) << message;  // the readable values, not only defaults
  for (const char* copy : {"artist.bad", "favfile.bad", "history.file.bad"})
    EXPECT_TRUE(has(message, (h.dir() / copy).string())) << copy << " in " << message;
  EXPECT_EQ(h.app.notices.log_lines.size(), 3u);
  EXPECT_EQ(h.app.g.artist_selected, 1);

  h.to_main_menu();
  h.app.restart_application();
  h.frames(170);
  EXPECT_EQ(h.sim.messages().size(), 1u);
  put(h.dir() / "theme", "[theme]\nvalue = 1\njunk\n");
  h.app.restart_application();
  h.frames(170);
  ASSERT_EQ(h.sim.messages().size(), 2u);
  EXPECT_TRUE(has(h.sim.messages()[1], (h.dir() / "theme.bad").string())) << h.sim.messages()[1];
}

TEST(StoreNoticesInTheApp, NothingSavedIsShownOnceWhateverFails) {
  Harness h;
  {
    const test::DiskFull full;
    h.frames(1);  // the three new playlist tables cannot be saved
  }
  ASSERT_EQ(h.sim.messages().size(), 1u);
  EXPECT_TRUE(has(h.sim.messages()[0], "تعذّر الحفظ")) << h.sim.messages()[0];
  ASSERT_EQ(h.app.notices.log_lines.size(), 3u);
  for (const char* name : {"history.file", "freq.file", "mylist.file"})
    EXPECT_TRUE(has(h.sim.messages()[0], (h.dir() / name).string())) << name;
  for (const std::string& line : h.app.notices.log_lines) EXPECT_TRUE(has(line, "cannot save")) << line;

  const test::DiskFull full;
  h.app.restart_application();
  h.frames(1);
  EXPECT_EQ(h.sim.messages().size(), 1u);
}

TEST(StoreNoticesInTheApp, PipesInPlaceOfEveryDataFileDoNotStopTheStart) {
  Harness h;
  for (const char* name : {"setting.ini", "theme", "artist", "favfile", "history.file", "freq.file",
                           "mylist.file"})
    ASSERT_TRUE(test::make_fifo(h.dir() / name));
  h.to_main_menu();
  EXPECT_EQ(h.m().themevar, 0);
  EXPECT_EQ(h.app.g.play_list_history.height(), 80);
  // One message for the files that cannot be read, naming each of them.
  ASSERT_FALSE(h.sim.messages().empty());
  EXPECT_TRUE(has(h.sim.messages()[0], "تعذّرت قراءة")) << h.sim.messages()[0];
  EXPECT_TRUE(has(h.sim.messages()[0], (h.dir() / "mylist.file").string())) << h.sim.messages()[0];
  EXPECT_TRUE(has(h.app.notices.log_lines.at(0), "cannot read")) << h.app.notices.log_lines[0];
}

}  // namespace
}  // namespace murattal
