// Tests of the settings, selection and favourites files: defaults on a first run,
// the star's writes, and hand-edited or truncated files read back in range.
#include "store/settings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/catalogue.h"
#include "store/ini_file.h"
#include "store/safe_write.h"
#include "test_util.h"

namespace murattal {
namespace {

using test::put;
using test::slurp;
using test::TempDir;

using test::with_catalogue;

TEST(Settings, FirstRunReadsEveryDefault) {
  TempDir dir;
  Globals g = with_catalogue();
  readfav(g, dir.path());
  // One entry per song: max_song is the highest index, 79, so the vector has 80.
  EXPECT_EQ(g.fav, std::vector<int>(80, 0));
  EXPECT_EQ(read_artist_selected(dir.path()), -1);
  // The second argument is the number of themes, so with 4 the valid values are 0 to 3.
  EXPECT_EQ(read_themevar(dir.path(), 4), 0);
  EXPECT_EQ(read_app_alpha(dir.path()), 0.5);
  EXPECT_EQ(read_audio_repeat(dir.path()), 0);
  EXPECT_EQ(read_screen_keep(dir.path()), 1);
  EXPECT_EQ(read_speed(dir.path()), 1);
  EXPECT_EQ(read_continuous(dir.path()), 0);
  // Reading creates nothing.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Settings, MainSceneValuesReadBackWhatWasWritten) {
  TempDir dir;
  const auto& d = dir.path();
  // Theme and opacity share kThemeFile and the values written after them share kSettingFile. Each
  // write therefore has to keep the keys that are already there.
  ASSERT_TRUE(write_themevar(d, 3));
  ASSERT_TRUE(write_app_alpha(d, 0.3));
  ASSERT_TRUE(write_audio_repeat(d, 1));
  ASSERT_TRUE(write_mylist_flag(d, 1));
  ASSERT_TRUE(write_speed(d, 1.25));
  ASSERT_TRUE(write_continuous(d, 1));
  EXPECT_EQ(read_speed(d), 1.25);
  EXPECT_EQ(read_continuous(d), 1);
  EXPECT_EQ(read_themevar(d, 4), 3);
  EXPECT_EQ(read_app_alpha(d), 0.3);
  EXPECT_EQ(read_audio_repeat(d), 1);
  // The my-list flag is read straight from the file, past the settings readers.
  EXPECT_EQ(IniDocument(slurp(dir / kSettingFile)).number("mylist", "value"), 1.0);
  // Each write touched only its key.
  ASSERT_TRUE(write_audio_repeat(d, 0));
  EXPECT_EQ(read_audio_repeat(d), 0);
  EXPECT_EQ(IniDocument(slurp(dir / kSettingFile)).number("mylist", "value"), 1.0);
  EXPECT_EQ(read_themevar(d, 4), 3);
  // A write that cannot be stored says so.
  EXPECT_FALSE(write_app_alpha(d, NAN));
  // The refused NaN must leave the earlier value in the file.
  EXPECT_EQ(read_app_alpha(d), 0.3);
}

TEST(Settings, HandEditedMainSceneValuesComeBackInRange) {
  // The same text goes into all six keys. The theme drops its fraction and is held to 0..3, so 3.7
  // gives 3; opacity is held to 0..1.01 and speed to 0.5..2. Repeat and continuous turn any
  // nonzero whole number into 1, and screen passes whole numbers through, but all three fall back
  // to their defaults on a fraction. Text that is no finite number gives every default.
  const struct {
    const char* text;
    int themevar;
    double app_alpha;
    int repeat;
    int screen;
    double speed;
    int continuous;
  } cases[] = {
      {"2", 2, 1.01, 1, 2, 2, 1},       {"3.7", 3, 1.01, 0, 1, 2, 0}, {"4", 3, 1.01, 1, 4, 2, 1},
      {"7", 3, 1.01, 1, 7, 2, 1},  // a hand-edited theme past the last reads as the last, not as 0
      {"-1", 0, 0, 1, -1, 0.5, 1},      {"-0.5", 0, 0, 0, 1, 0.5, 0}, {"0", 0, 0, 0, 0, 0.5, 0},
      {"0.25", 0, 0.25, 0, 1, 0.5, 0},  {"abc", 0, 0.5, 0, 1, 1, 0},  {"", 0, 0.5, 0, 1, 1, 0},
      {"1e999", 0, 0.5, 0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    const std::string v = c.text;
    put(dir / kThemeFile, "[theme]\nvalue = " + v + "\n[app_alpha]\nvalue = " + v + "\n");
    put(dir / kSettingFile, "[repeat]\nvalue = " + v + "\n[screen]\nvalue = " + v + "\n[speed]\nvalue = " + v +
                                "\n[continuous]\nvalue = " + v + "\n");
    EXPECT_EQ(read_themevar(dir.path(), 4), c.themevar);
    EXPECT_EQ(read_app_alpha(dir.path()), c.app_alpha);
    EXPECT_EQ(read_audio_repeat(dir.path()), c.repeat);
    EXPECT_EQ(read_screen_keep(dir.path()), c.screen);
    EXPECT_EQ(read_speed(dir.path()), c.speed);
    EXPECT_EQ(read_continuous(dir.path()), c.continuous);
  }
}

// A hand-edited speed reads as the nearest step, the same double a key or a
// preset reaches, so a saved speed reads back equal.
TEST(Settings, SpeedReadsAsTheNearestStep) {
  // Steps are 0.05 apart: 1.33 is 26.6 steps and rounds to 27, which is 1.35, while 1.32 is 26.4
  // steps and rounds to 26, which is 1.3.
  const struct {
    double stored, read;
  } cases[] = {{1.33, 1.35}, {1.32, 1.3}, {0.6, 12 / 20.0}, {0.74, 0.75}, {1.9999, 2}, {0.9, 0.9}};
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_TRUE(write_speed(dir.path(), c.stored));
    EXPECT_EQ(read_speed(dir.path()), c.read) << c.stored;
    // Rounding a value that is already a step must return the identical double, or a speed would
    // drift each time it is saved and read.
    EXPECT_EQ(nearest_speed(c.read), c.read) << c.stored;
  }
  double speed = 0.5;
  // Thirty steps of 0.05 lead from 0.5 to 2.0 and twenty lead back to 1.0. Rounding after each
  // addition removes the binary error that would otherwise build up and break these exact
  // comparisons.
  for (int k = 0; k < 30; ++k) speed = nearest_speed(speed + kSpeedStep);
  EXPECT_EQ(speed, 2.0);
  for (int k = 0; k < 20; ++k) speed = nearest_speed(speed - kSpeedStep);
  EXPECT_EQ(speed, 1.0);
}

TEST(Settings, StarTappedTwiceLeavesTheKeyAtZero) {
  TempDir dir;
  Globals g = with_catalogue();
  readfav(g, dir.path());

  // The readfav call above gave the vector its 80 entries. The new value must be in g.fav before
  // writefav, which is told only the song index and takes the value from there.
  g.fav[79] = 1;
  writefav(g, dir.path(), 79);
  EXPECT_EQ(IniDocument(slurp(dir / "favfile")).number("fav", "keyy79"), 1.0);
  g.fav[79] = 0;
  writefav(g, dir.path(), 79);
  // Clearing a star stores 0 and does not remove the key; a removed key would give no number here.
  EXPECT_EQ(IniDocument(slurp(dir / "favfile")).number("fav", "keyy79"), 0.0);

  g.fav[0] = 1;
  writefav(g, dir.path(), 0);
  Globals fresh = with_catalogue();
  readfav(fresh, dir.path());
  // The file now holds keyy79 = 0 and keyy0 = 1. Songs without a key read as 0, so the two vectors
  // match in full.
  EXPECT_EQ(fresh.fav, g.fav);
}

TEST(Settings, WritefavOutsideTheSongsWritesNothing) {
  TempDir dir;
  Globals g = with_catalogue();
  readfav(g, dir.path());
  // -1 and 80 are the nearest values on either side of the valid range 0..79.
  writefav(g, dir.path(), -1);
  writefav(g, dir.path(), 80);
  EXPECT_FALSE(path_exists(dir / "favfile"));
}

TEST(Settings, HandEditedFavfileLoadsOnlyValidKeys) {
  TempDir dir;
  put(dir / "favfile",
      "[fav]\n"
      "keyy0 = 1\n"
      "keyy1 = yes\n"      // not a number: 0
      "keyy2 = 2\n"        // any nonzero number counts as a favourite
      "keyy3 = 0\n"
      "keyy007 = 1\n"      // not the key of song 7
      "keyy80 = 1\n"       // above max_song
      "keyy-1 = 1\n"
      "keyy79 = 1e999\n"   // overflows: not a number
      "keyy78 = 1\n"
      "garbage line\n");
  Globals g = with_catalogue();
  readfav(g, dir.path());
  // Bad lines must not stop the reading: song 78 counts although its key follows the overflowing
  // one.
  std::vector<int> expected(80, 0);
  expected[0] = expected[2] = expected[78] = 1;
  EXPECT_EQ(g.fav, expected);
}

TEST(Settings, FavouritesFollowTheCatalogueSize) {
  TempDir dir;
  put(dir / "favfile", "[fav]\nkeyy0 = 1\nkeyy5 = 1\n");
  Globals g = with_catalogue();
  // A highest index of 3 means four entries, so keyy5 in the file is ignored.
  g.max_song = 3;
  readfav(g, dir.path());
  EXPECT_EQ(g.fav, (std::vector<int>{1, 0, 0, 0}));
  // With no songs the vector must come back empty, so readfav also has to clear what the previous
  // call left in it.
  g.max_song = -1;
  readfav(g, dir.path());
  EXPECT_TRUE(g.fav.empty());
}

TEST(Settings, GroupSelectionReadsBackOrFallsBackToAllGroups) {
  TempDir dir;
  // The valid selections are the group indices 0 to 2 and -1 for all groups.
  for (int value : {-1, 0, 1, 2}) {
    ASSERT_TRUE(write_artist_selected(dir.path(), value));
    EXPECT_EQ(read_artist_selected(dir.path()), value);
  }
  // 1e308 is a finite double and passes as a number, but it is far outside int. The range has to
  // be checked before any conversion, which C++ leaves undefined for such values.
  for (const char* edited : {"3", "-2", "1.5", "abc", "", "1e308", "-1e308"}) {
    put(dir / "artist", std::string("[artist_i]\nvalue = ") + edited + "\n");
    EXPECT_EQ(read_artist_selected(dir.path()), -1) << edited;
  }
}

TEST(Settings, TruncatedOrHandEditedSettingFile) {
  TempDir dir;
  const auto file = dir / kSettingFile;
  // Cut off while the screen value was being written.
  const std::string truncated = "[repeat]\nvalue = 1\n[screen]\nval";
  // The repeat key is complete and reads as 1. The screen section has only a broken key, so its
  // default of 1 applies.
  put(file, truncated);
  EXPECT_EQ(ini_read_int(file, kRepeatSection, kValueKey, kDefaultRepeat), 1);
  EXPECT_EQ(ini_read_int(file, kScreenSection, kValueKey, kDefaultScreenKeep), 1);

  // The player's toggle writes its key; the damaged original stays beside it.
  ASSERT_TRUE(ini_write_number(file, kMylistSection, kValueKey, 1));
  EXPECT_EQ(slurp(dir / "setting.ini.bad"), truncated);
  // The write builds on what could still be read from the damaged file, so the repeat value
  // survives next to the new my-list key.
  EXPECT_EQ(ini_read_int(file, kRepeatSection, kValueKey, kDefaultRepeat), 1);
  EXPECT_EQ(ini_read_int(file, kMylistSection, kValueKey, 0), 1);

  // The word "on" is no number and gives the default 0. The 0.0 counts as a whole number and gives
  // 0, which differs from the screen default of 1 and so shows that it was really read.
  put(file, "[repeat]\nvalue = on\n[screen]\nvalue = 0.0\n");
  EXPECT_EQ(ini_read_int(file, kRepeatSection, kValueKey, kDefaultRepeat), 0);
  EXPECT_EQ(ini_read_int(file, kScreenSection, kValueKey, kDefaultScreenKeep), 0);
}

}  // namespace
}  // namespace murattal
