// Tests of the store's notices: recorded into the list the data folder names, and
// shown by the engine once per kind and run, as a message and a line for stderr.
#include "store/notice_sink.h"

#include <gtest/gtest.h>

#include "app/harness.h"
#include "store/store_test_util.h"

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

TEST(Notices, EachKindIsTakenOncePerRun) {
  StoreNotices n;
  n.pending = {{NoticeKind::cannot_save, "a"}, {NoticeKind::set_aside, "b"}, {NoticeKind::cannot_save, "c"}};
  EXPECT_EQ(take_new_notices(n),
            (std::vector<Notice>{{NoticeKind::cannot_save, "a"}, {NoticeKind::set_aside, "b"}}));
  EXPECT_TRUE(n.pending.empty());
  n.pending = {{NoticeKind::set_aside, "d"}, {NoticeKind::unreadable, "e"}};
  EXPECT_EQ(take_new_notices(n), (std::vector<Notice>{{NoticeKind::unreadable, "e"}}));
}

using test::has;

// A damaged settings file at start: one message naming the copy, one line for
// standard error, and nothing more on later frames or restarts.
TEST(StoreNoticesInTheApp, DamagedFileIsShownOnceWithItsCopy) {
  Harness h;
  put(h.dir() / "artist", "[artist_i]\nvalue = 1\n[artist_i\n");
  put(h.dir() / "favfile", "garbage without an equals sign\n");
  h.frames(1);
  ASSERT_EQ(h.sim.messages().size(), 1u);
  const std::string& message = h.sim.messages()[0];
  EXPECT_TRUE(has(message, "تالف")) << message;
  EXPECT_TRUE(has(message, (h.dir() / "artist.bad").string())) << message;
  ASSERT_EQ(h.app.notices.log_lines.size(), 1u);
  EXPECT_TRUE(has(h.app.notices.log_lines[0], "artist.bad")) << h.app.notices.log_lines[0];
  EXPECT_EQ(h.app.g.artist_selected, 1);

  put(h.dir() / "theme", "[theme]\nvalue = 1\njunk\n");
  h.to_main_menu();
  h.app.restart_application();
  h.frames(170);
  EXPECT_EQ(h.sim.messages().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(h.dir() / "theme.bad"));
}

TEST(StoreNoticesInTheApp, NothingSavedIsShownOnceWhateverFails) {
  Harness h;
  {
    const test::DiskFull full;
    h.frames(1);  // the three new playlist tables cannot be saved
  }
  ASSERT_EQ(h.sim.messages().size(), 1u);
  EXPECT_TRUE(has(h.sim.messages()[0], "تعذّر الحفظ")) << h.sim.messages()[0];
  EXPECT_TRUE(has(h.sim.messages()[0], (h.dir() / "history.file").string()));
  ASSERT_EQ(h.app.notices.log_lines.size(), 1u);
  EXPECT_TRUE(has(h.app.notices.log_lines[0], "cannot save")) << h.app.notices.log_lines[0];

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
  ASSERT_EQ(h.sim.messages().size(), 1u);
  EXPECT_TRUE(has(h.app.notices.log_lines.at(0), "cannot read")) << h.app.notices.log_lines[0];
}

}  // namespace
}  // namespace murattal
