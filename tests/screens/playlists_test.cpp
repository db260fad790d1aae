// The playlist screens: which rows are listed, the time since each play on the
// recently-played screen, and the order of their header and search control.
#include <gtest/gtest.h>

#include "list_util.h"
#include "text/time_texts.h"

namespace murattal::testing {
namespace {

constexpr float kHistoryY = 600, kMorePlayY = 700, kMyListY = 900;

// Main menu, `prepare` on the tables, then the playlist's button and the list at rest.
template <typename Prepare>
void open_playlist(Harness& h, float button_y, Prepare prepare) {
  h.to_main_menu();
  prepare(h.app.g);
  h.tap(300, button_y);
  h.frames(60);
  scroll_to(h, 396);
}

TEST(PlaylistScreens, PlayedRowsAreListedOnlyWhenTheyPointIntoTheCatalogue) {
  struct Case {
    float button_y;
    PlaylistTable Globals::*table;
    int MainApp::*listed;
  };
  const Case cases[] = {{kHistoryY, &Globals::play_list_history, &MainApp::history_length},
                        {kMorePlayY, &Globals::play_list_moreplaying, &MainApp::moreplay_length}};
  for (const Case& c : cases) {
    Harness h;
    open_playlist(h, c.button_y, [&c](Globals& g) {
      PlaylistTable& t = g.*(c.table);
      for (int row = 0; row < 6; ++row) t.set(1, row, 5.0);  // equal keys: the sort keeps this order
      t.set(2, 0, 3.0);
      t.set(2, 1, -1.0);  // never played
      t.set(2, 2, 80.0);  // past the catalogue
      t.set(2, 3, std::string("x"));
      t.set(2, 4, 2.5);
      t.set(2, 5, 79.0);
    });
    EXPECT_EQ(row_names(h), names_of(h, {3, 79})) << c.button_y;
    EXPECT_EQ(h.m().*(c.listed), 2);
    h.frames(1);
    EXPECT_DOUBLE_EQ(h.m().slide.limite_abajo, 2 * 140);
  }
}

TEST(PlaylistScreens, MyListListsFlaggedRowsOfTheCatalogue) {
  Harness h;
  open_playlist(h, kMyListY, [](Globals& g) {
    PlaylistTable t(3, 82);  // two rows more than there are songs
    t.set(1, 2, 1.0);
    t.set(1, 4, 1.0);
    t.set(1, 6, 2.0);
    t.set(1, 81, 1.0);
    g.play_list_mylist = t;
  });
  EXPECT_EQ(row_names(h), names_of(h, {2, 4}));
  EXPECT_EQ(h.m().mylist_length, 2);
  h.tap(360, 396);  // song 2 is missing: nothing on a playlist screen
  EXPECT_EQ(h.m().state, Screen::mylist_playlist);
  EXPECT_EQ(h.m().downloading, 0);
}

TEST(PlaylistScreens, EmptyPlaylistListsNothing) {
  Harness h;
  open_playlist(h, kHistoryY, [](Globals&) {});
  EXPECT_TRUE(drawn(h, "buttonSPR").empty());
  EXPECT_EQ(h.m().history_length, 0);
  EXPECT_DOUBLE_EQ(h.m().slide.limite_abajo, 0);
}

// Songs 0 to 7 played 100 seconds ago.
void eight_plays(Harness& h) {
  open_playlist(h, kHistoryY, [&h](Globals& g) {
    for (int s = 0; s < 8; ++s) {
      g.play_list_history.set(1, s, h.sim.now() - 100);
      g.play_list_history.set(2, s, static_cast<double>(s));
    }
  });
}

std::vector<DrawItem> elapsed_texts(const Harness& h) {
  std::vector<DrawItem> out;
  for (const DrawItem& d : texts_at_x(h, 500))
    if (d.y > 150) out.push_back(d);  // below the header lines
  return out;
}

TEST(PlaylistScreens, ElapsedTimeUnderEveryListedRowAlsoBelowTheBand) {
  Harness h;
  eight_plays(h);
  EXPECT_EQ(drawn(h, "buttonSPR").size(), 6u);
  std::vector<DrawItem> texts;
  for (const DrawItem& d : elapsed_texts(h))
    if (d.xscale == 0.5f) texts.push_back(d);  // not the group names
  ASSERT_EQ(texts.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    EXPECT_FLOAT_EQ(texts[k].y, static_cast<float>(396 + 140 * k + 40));
    EXPECT_EQ(texts[k].text, message_datetime(100.0));
    EXPECT_FLOAT_EQ(texts[k].yscale, 0.5f);
    EXPECT_FLOAT_EQ(texts[k].alpha, 0.7f);
    EXPECT_EQ(texts[k].color, (Color{202, 229, 255}));
  }
}

TEST(PlaylistScreens, ElapsedTimeGrowsInAndIsLeftOutWhileFlat) {
  struct Case {
    double main_sc;
    size_t texts;
  };
  const Case cases[] = {{0.4, 0}, {0.5, 0}, {0.6, 8}};
  for (const Case& c : cases) {
    Harness h;
    eight_plays(h);
    h.m().MainSC = c.main_sc;
    h.frames(1);
    size_t n = 0;
    for (const DrawItem& d : elapsed_texts(h)) n += d.xscale == 0.5f;
    EXPECT_EQ(n, c.texts) << c.main_sc;
  }
}

TEST(PlaylistScreens, InSearchModeOnlyMatchesTakePlacesAndShowTheirTime) {
  Harness h;
  eight_plays(h);
  h.tap(660, 240);
  h.sim.type("الف");  // of songs 0 to 7 only al-Fatiha
  h.frames(1);
  EXPECT_EQ(row_names(h), names_of(h, {0}));
  EXPECT_EQ(h.m().count_song_search, 1);
  EXPECT_EQ(h.m().history_length, 8);
  size_t n = 0;
  for (const DrawItem& d : elapsed_texts(h)) n += d.xscale == 0.5f;
  EXPECT_EQ(n, 1u);
}

// In a search, matches keep their places below the band too, and their times
// once stood there under rows that were not drawn.
TEST(PlaylistScreens, InSearchModeATimeStandsOnlyUnderADrawnRow) {
  for (const char* typed : {"", "ال"}) {  // both let every one of songs 0 to 7 pass
    Harness h;
    eight_plays(h);
    h.tap(660, 240);
    h.sim.type(typed);
    h.frames(1);
    ASSERT_TRUE(h.m().is_search);
    std::vector<float> row_ys;
    for (const DrawItem& r : drawn(h, "buttonSPR")) row_ys.push_back(r.y);
    ASSERT_EQ(row_ys.size(), 6u) << typed;  // two matches lie below the band
    std::vector<float> time_ys;
    for (const DrawItem& d : elapsed_texts(h))
      if (d.xscale == 0.5f) time_ys.push_back(d.y - 40);
    EXPECT_EQ(time_ys, row_ys) << typed;
  }
}

TEST(PlaylistScreens, APlayKeepsItsPlaceAndReadsAsJustPlayed) {
  Harness h;
  open_playlist(h, kHistoryY, [&h](Globals& g) {
    g.play_list_history.set(1, 0, h.sim.now() - 100);
    g.play_list_history.set(2, 0, 0.0);
    g.play_list_history.set(1, 1, h.sim.now() - 200);
    g.play_list_history.set(2, 1, 1.0);
  });
  put_song(h, 1);
  h.tap(360, 536);  // song 1, second
  ASSERT_EQ(h.m().state, Screen::songShow);
  h.m().state = Screen::history_latest;
  h.frames(12);  // the rows grow in again; the time shows once MainSC is above 0.5
  EXPECT_EQ(row_names(h), names_of(h, {0, 1}));
  std::vector<std::string> texts;
  for (const DrawItem& d : elapsed_texts(h))
    if (d.xscale == 0.5f) texts.push_back(d.text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], message_datetime(0.0));
}

TEST(PlaylistScreens, HeaderAndSearchControlOrder) {
  struct Case {
    float button_y;
    bool header_first;
  };
  const Case cases[] = {{kHistoryY, true}, {kMorePlayY, false}, {kMyListY, false}};
  for (const Case& c : cases) {
    Harness h;
    open_playlist(h, c.button_y, [](Globals& g) {
      for (int s = 0; s < 8; ++s) {  // enough rows to scroll down by 29
        g.play_list_history.set(2, s, static_cast<double>(s));
        g.play_list_moreplaying.set(2, s, static_cast<double>(s));
        g.play_list_mylist.set(1, s, 1.0);
      }
    });
    int header = -1, search = -1, k = 0;
    for (const DrawItem& d : h.app.draw_list().items()) {
      if (d.name == "header_spr") header = k;
      if (d.name == "search_spr") search = k;
      ++k;
    }
    ASSERT_GE(header, 0);
    ASSERT_GE(search, 0);
    EXPECT_EQ(header < search, c.header_first) << c.button_y;
    EXPECT_EQ(drawn(h, "search_spr")[0].x, 600);
    scroll_to(h, 367);
    EXPECT_TRUE(drawn(h, "search_spr").empty());
  }
}

}  // namespace
}  // namespace murattal::testing
