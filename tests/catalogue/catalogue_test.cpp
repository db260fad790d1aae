/*
 * Checks the song catalogue on a Globals filled by the build: the index range of each group, the
 * lookups that lead from a song index to its group, folder, path and names, and the sura name
 * found from a file's stem. The build functions write into Globals and advance a separate counter
 * object, so the lookups depend on a finished build. A song's name is held in two forms, plain for
 * the search and passed through utf8_support.
 */
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include "test_util.h"
#include "text/shaper.h"

namespace murattal {
namespace {

using test::with_catalogue;

TEST(Catalogue, GroupTableAfterTheBuild) {
  Globals g;
  CatalogueCounters c;
  define_all_songs(g, c);
  EXPECT_EQ(c.i, 80);
  EXPECT_EQ(c.songer, 3);
  EXPECT_EQ(g.max_artist, 3);
  // The end of a range is exclusive and equals the next group's start: group 1 holds songs 21 to
  // 57, which is 37 songs, and the last end is the song count.
  EXPECT_EQ(g.songer_i_start, (std::vector<int>{0, 21, 58}));
  EXPECT_EQ(g.songer_i_end, (std::vector<int>{21, 58, 80}));
  EXPECT_EQ(g.foldername, (std::vector<std::string>{"part1", "part2", "part3"}));
  EXPECT_EQ(g.fileSize, (std::vector<int>{31312523, 139715214, 341989418}));
  EXPECT_EQ(g.artist_selected_name[1], utf8_support("مجموعة السور الثانية"));
}

TEST(Catalogue, SongsAndLookupsByIndex) {
  const Globals g = with_catalogue();
  struct Case {
    int song;
    const char* file;
    const char* path;
    int group;
    const char* name;
  };
  // Songs 0, 20, 21, 57, 58 and 79 are the first and last of their groups, where a range off by
  // one would show.
  const Case cases[] = {
      {0, "001.ogg", "part1/001.ogg", 0, "الفاتحة"}, {20, "114.ogg", "part1/114.ogg", 0, "الناس"},
      {21, "052.ogg", "part2/052.ogg", 1, "الطور"},  {57, "098.ogg", "part2/098.ogg", 1, "البينة"},
      {58, "015.ogg", "part3/015.ogg", 2, "الحجر"},  {63, "038.ogg", "part3/038.ogg", 2, "ص"},
      {72, "050.ogg", "part3/050.ogg", 2, "ق"},      {79, "060.ogg", "part3/060.ogg", 2, "الممتحنة"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g.song_audio_path[c.song], c.file) << c.song;
    EXPECT_EQ(song_path(g, c.song), c.path) << c.song;
    EXPECT_EQ(get_current_artist(g, c.song), c.group) << c.song;
    EXPECT_EQ(artist_get_folder(g, c.song), g.foldername[c.group]);
    EXPECT_EQ(get_artist_name(g, c.song), g.artist_selected_name[c.group]);
    EXPECT_EQ(g.song_audio_name_for_search[c.song], c.name) << c.song;
    EXPECT_EQ(g.song_audio_name[c.song], utf8_support(c.name)) << c.song;
  }
  // The indexes -1 and 80 lie directly outside the valid 0 to 79.
  for (const int outside : {-1, 80, 1000}) {
    EXPECT_EQ(get_current_artist(g, outside), -1);
    EXPECT_EQ(artist_get_folder(g, outside), "");
    EXPECT_EQ(get_artist_name(g, outside), "");
    EXPECT_EQ(song_path(g, outside), "");
  }
}

TEST(Catalogue, SuraNamesByStem) {
  struct Case {
    const char* stem;
    const char* name;
  };
  // 000 and 115 border the valid stems 001 to 114, and 01a must not pass as 1 on its leading
  // digits.
  for (const Case c : {Case{"001", "الفاتحة"}, Case{"003", "ال عمران"}, Case{"034", "سبا"},
                       Case{"042", "الشورئ"}, Case{"078", "النبا"}, Case{"085", "البرج"},
                       Case{"114", "الناس"}, Case{"000", ""}, Case{"115", ""}, Case{"abc", ""},
                       Case{"01a", ""}, Case{"", ""}})
    EXPECT_EQ(get_sura_name(c.stem), c.name) << c.stem;
}

TEST(Catalogue, FileNamesWithUnderscoresAndExtensionsDeriveTheStem) {
  Globals g;
  CatalogueCounters c;
  define_song(g, c, 0, "007.ogg");
  define_song(g, c, 1, "1_2.ogg");  // "1 2" is not a sura number
  // A file without a sura name still takes a song index; only its search name stays empty.
  EXPECT_EQ(c.i, 2);
  EXPECT_EQ(g.song_audio_name_for_search[0], "الاعراف");
  EXPECT_EQ(g.song_audio_name_for_search[1], "");
}

}  // namespace
}  // namespace murattal
