// The search bar on the song lists: the prefix match, the 10-character cut, the
// exit control, Return, and matches that keep their places while scrolled.
#include <gtest/gtest.h>

#include "list_util.h"
#include "screens/screens.h"

namespace murattal::testing {
namespace {

// All songs, all groups, the search opened by its icon and `text` typed.
void search_all_songs(Harness& h, const std::string& text) {
  open_all_songs(h);
  h.tap(300, 240);
  ASSERT_TRUE(h.m().is_search);
  ASSERT_TRUE(h.sim.keyboard().is_up());
  h.sim.type(text);
  h.frames(2);
}

TEST(SearchBar, ListsTheSongsWhoseNameBeginsWithTheTypedText) {
  struct Case {
    const char* typed;
    int matches;
  };
  const Case cases[] = {{"الف", 5}, {"ال", 70}, {"", 80}, {"ال عمران", 0}, {"الفاتحةة", 0}, {"ق", 2}};  // "ق" and "قريش"
  for (const Case& c : cases) {
    Harness h;
    search_all_songs(h, c.typed);
    EXPECT_EQ(h.m().count_song_search, c.matches) << c.typed;
  }
  Harness h;
  search_all_songs(h, "الف");
  // In song index order: al-Fatiha, al-Fil, al-Falaq (group 0), al-Fajr, al-Fath.
  std::vector<int> expected;
  for (int s = 0; s <= h.app.g.max_song; ++s)
    if (h.app.g.song_audio_name_for_search[s].starts_with("الف")) expected.push_back(s);
  ASSERT_EQ(expected.size(), 5u);
  EXPECT_EQ(row_names(h), names_of(h, expected));
  EXPECT_EQ(h.app.g.song_audio_name_for_search[expected[0]], "الفاتحة");
  EXPECT_EQ(h.app.g.song_audio_name_for_search[expected[4]], "الفتح");
  EXPECT_DOUBLE_EQ(h.m().slide.limite_abajo, 5 * 140);
}

TEST(SearchBar, UnderscoreInANameMatchesASpace) {
  Harness h;
  open_all_songs(h);
  h.app.g.song_audio_name_for_search[3] = "ال_ب";
  h.tap(300, 240);
  h.sim.type("ال ب");
  h.frames(2);
  EXPECT_EQ(h.m().count_song_search, 1);
}

TEST(SearchBar, MatchesKeepTheirPlacesWhenTheFirstScrollsOut) {
  Harness h;
  search_all_songs(h, "ال");
  scroll_to(h, 396 - 1000);  // the first six matches lie above the band
  EXPECT_EQ(h.m().count_song_search, 70);
  std::vector<int> matches;
  for (int s = 0; s <= h.app.g.max_song; ++s)
    if (h.app.g.song_audio_name_for_search[s].starts_with("ال")) matches.push_back(s);
  const std::vector<int> in_band(matches.begin() + 6, matches.begin() + 13);  // centres 236 to 1076
  EXPECT_EQ(row_names(h), names_of(h, in_band));
  const auto rows = drawn(h, "buttonSPR");
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_FLOAT_EQ(rows[0].y, 236);
  EXPECT_FLOAT_EQ(rows[6].y, 1076);
}

TEST(SearchBar, TypedTextIsCutToTenCharacters) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {"abcdefghijkl", "abcdefghij"},
      {"ابتثجحخدذرز", "ابتثجحخدذر"},  // eleven Arabic letters, two bytes each
      {"ابتثجحخدذر", "ابتثجحخدذر"},
  };
  for (const Case& c : cases) {
    Harness h;
    search_all_songs(h, c.typed);
    EXPECT_EQ(h.sim.keyboard().typed_text(), c.kept);
  }
}

TEST(SearchBar, TextGrowsPastTheCutWhileTheControlIsScrolledAway) {
  Harness h;
  search_all_songs(h, "");
  scroll_to(h, 367);
  h.sim.type("الفاتحةxxxx");
  h.frames(1);
  EXPECT_EQ(h.sim.keyboard().typed_text(), "الفاتحةxxxx");
  EXPECT_EQ(h.m().count_song_search, 0);  // the filter uses all of it
  EXPECT_TRUE(drawn(h, "search_spr").empty());
}

TEST(SearchBar, EchoAndExitControlAtBothPositions) {
  struct Case {
    float menu_button_y;
    float x0;
  };
  const Case cases[] = {{400, 250}, {600, 600}, {700, 600}, {900, 600}};
  for (const Case& c : cases) {
    Harness h;
    open_list(h, c.menu_button_y);
    h.tap(c.x0 + 60, 240);
    h.sim.type("ال");
    h.frames(1);
    const auto echo = texts_at_x(h, c.x0 - 10);
    ASSERT_EQ(echo.size(), 1u) << c.x0;
    EXPECT_EQ(echo[0].y, 240);
    EXPECT_FLOAT_EQ(echo[0].xscale, 0.6f);
    EXPECT_EQ(echo[0].color, (Color{221, 234, 245}));
    const auto exit = drawn(h, "exit_search_spr");
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0].x, c.x0 - 245);
    h.tap(c.x0 - 245 + 1, 224);  // just inside the exit box
    EXPECT_FALSE(h.m().is_search) << c.x0;
    EXPECT_EQ(h.sim.keyboard().typed_text(), "");
    EXPECT_FALSE(h.sim.keyboard().is_up());
  }
}

TEST(SearchBar, ExitWorksAtTheEndOfADragAndTheIconDoesNot) {
  Harness h;
  open_all_songs(h);
  // A drag that ends on the icon: the list moved, so no search.
  h.drag(300, 215, 240);
  EXPECT_FALSE(h.m().is_search);
  h.frames(60);
  h.tap(300, 240);
  ASSERT_TRUE(h.m().is_search);
  h.drag(100, 180, 205);
  EXPECT_FALSE(h.m().is_search);
}

TEST(SearchBar, ReturnLowersTheKeyboardOnceAndTheSearchCanTypeAgain) {
  Harness h;
  search_all_songs(h, "ال");
  h.sim.press_key(kKeyReturn);
  h.frames(1);
  EXPECT_FALSE(h.sim.keyboard().is_up());
  EXPECT_TRUE(h.m().is_search);
  EXPECT_EQ(h.sim.keyboard().typed_text(), "ال");
  h.tap(300, 240);  // the icon starts the search again
  h.frames(5);
  EXPECT_TRUE(h.sim.keyboard().is_up());
  EXPECT_EQ(h.sim.keyboard().typed_text(), "");
  h.sim.type("الف");
  h.frames(1);
  EXPECT_EQ(h.m().count_song_search, 5);
}

// A keyboard whose last character and key stay a line feed, as a real one's do
// after Return until another key arrives.
class LineFeedKeyboard : public Keyboard {
 public:
  bool is_up() const override { return up; }
  void raise() override { up = true; }
  void lower() override { up = false; }
  std::string& typed_text() override { return text; }
  char32_t last_char() const override { return U'\n'; }
  int last_key() const override { return 10; }
  int held_key() const override { return 0; }
  bool key_pressed(int code) const override { return code == key_down; }
  bool key_released(int) const override { return false; }
  bool char_typed(char32_t) const override { return false; }
  bool pressed(Key) const override { return false; }
  bool up = true;
  int key_down = 0;
  std::string text;
};

TEST(SearchBar, ReturnCountsOnlyInTheFrameItIsReported) {
  Harness h;
  open_all_songs(h);
  h.m().is_search = true;
  LineFeedKeyboard k;
  Ui ui{h.app.g, h.m(), h.app.draw(), h.sim, h.sim.touch(), k, h.dir(), h.app, Screen::all_song, false, {}};
  search_button(ui, true);
  EXPECT_TRUE(k.is_up());  // an earlier Return does not lower it again
  k.key_down = 13;
  search_button(ui, true);
  EXPECT_FALSE(k.is_up());
}

TEST(SearchBar, SearchStaysInForceOnTheNextList) {
  Harness h;
  search_all_songs(h, "الف");
  h.tap(67, 50);  // back to the main menu
  ASSERT_EQ(h.m().state, Screen::main);
  h.tap(300, 900);  // my list: song 0 is in it
  h.app.g.play_list_mylist.set(1, 0, 1.0);
  h.app.g.play_list_mylist.set(1, 1, 1.0);
  h.frames(60);
  scroll_to(h, 396);
  EXPECT_TRUE(h.m().is_search);
  EXPECT_EQ(h.m().mylist_length, 2);
  EXPECT_EQ(h.m().count_song_search, 1);
  EXPECT_EQ(drawn(h, "exit_search_spr").size(), 1u);
}

// Escape once left the screen in the middle of typing. The recently played
// screen draws its back control before its search control, so the order in
// which a screen draws them must not matter.
TEST(SearchBar, EscapeWhileTypingFirstLowersTheKeyboard) {
  struct Case {
    float list_button_y, icon_x;
    Screen screen;
  };
  for (const Case c : {Case{400, 300, Screen::all_song}, Case{600, 660, Screen::history_latest}}) {
    Harness h;
    open_list(h, c.list_button_y);
    h.tap(c.icon_x, 240);
    h.sim.type("الف");
    h.frames(1);
    ASSERT_TRUE(h.sim.keyboard().is_up());
    h.sim.press_key(kKeyEscape);
    h.frames(1);
    EXPECT_EQ(h.m().state, c.screen);
    EXPECT_FALSE(h.sim.keyboard().is_up());
    EXPECT_TRUE(h.m().is_search);
    EXPECT_EQ(h.sim.keyboard().typed_text(), "الف");
    h.sim.press_key(kKeyEscape);
    h.frames(1);
    EXPECT_EQ(h.m().state, Screen::main) << c.screen;
    EXPECT_TRUE(h.m().is_search);  // going back leaves the search open
    EXPECT_EQ(h.sim.keyboard().typed_text(), "الف");
  }
}

// A row tapped during a search once opened the player with the keyboard up:
// Space typed into the hidden search text instead of pausing, and back on the
// list nothing matched.
TEST(SearchBar, ARowTappedInASearchOpensThePlayerWithTheKeyboardDown) {
  Harness h;
  search_all_songs(h, "الف");
  put_song(h, 0);  // al-Fatiha, the first match
  const std::vector<std::string> matches = row_names(h);
  ASSERT_EQ(matches.size(), 5u);
  h.tap(360, 396);
  ASSERT_EQ(h.m().state, Screen::songShow);
  EXPECT_FALSE(h.sim.keyboard().is_up());
  EXPECT_TRUE(h.m().is_search);
  h.sim.press_key(kKeySpace);
  h.frames(1);
  EXPECT_EQ(h.m().pause, 1);
  h.sim.press_key(kKeyMediaPlay);
  h.frames(1);
  EXPECT_EQ(h.m().pause, 0);
  EXPECT_EQ(h.sim.keyboard().typed_text(), "الف");
  h.sim.press_key(kKeyEscape);
  h.frames(30);
  ASSERT_EQ(h.m().state, Screen::all_song);
  scroll_to(h, 396);
  EXPECT_EQ(row_names(h), matches);
}

}  // namespace
}  // namespace murattal::testing
