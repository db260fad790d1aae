// The all-songs screen: song ranges and filters, downloaded_count, the header
// controls only near the top, the still-list test of the tabs, and the download.
#include <gtest/gtest.h>

#include "list_util.h"
#include "platform/art.h"

namespace murattal::testing {
namespace {

constexpr float kTabY = 143;
constexpr float kAllTabX = 86, kFavTabX = 256, kDownloadedTabX = 426;

std::vector<int> songs(int first, int end) {
  std::vector<int> out;
  for (int s = first; s < end; ++s) out.push_back(s);
  return out;
}

TEST(AllSongs, FiltersListTheirSongsOfTheSelectedRange) {
  struct Case {
    int group;
    float tab_x;
    std::vector<int> rows;  // the rows drawn at rest: six fit in the band
    ListFilter list_state;
  };
  // Present: 1, 5 (group 0) and 30 (group 1); favourites: 5 and 40.
  const Case cases[] = {
      {-1, kAllTabX, songs(0, 6), ListFilter::all},
      {1, kAllTabX, songs(21, 27), ListFilter::all},
      {-1, kFavTabX, {5, 40}, ListFilter::fav},
      {0, kFavTabX, {5}, ListFilter::fav},
      {2, kFavTabX, {}, ListFilter::fav},
      {-1, kDownloadedTabX, {1, 5, 30}, ListFilter::downloaded},
      {0, kDownloadedTabX, {1, 5}, ListFilter::downloaded},
  };
  for (const Case& c : cases) {
    Harness h;
    open_all_songs(h);
    for (int s : {1, 5, 30}) put_song(h, s);
    h.app.g.fav[5] = h.app.g.fav[40] = 1;
    h.app.g.artist_selected = c.group;
    h.tap(c.tab_x, kTabY);
    h.frames(1);
    EXPECT_EQ(h.m().list_state, c.list_state);
    EXPECT_EQ(row_names(h), names_of(h, c.rows)) << c.group << " " << c.list_state;
    // The downloaded count is over the whole catalogue, whichever group is selected.
    EXPECT_EQ(h.m().downloaded_count, c.tab_x == kDownloadedTabX ? 3 : 0);
  }
}

TEST(AllSongs, DownloadedCountIsTakenWhenTheTabIsTapped) {
  Harness h;
  open_all_songs(h);
  put_song(h, 2);
  h.tap(kDownloadedTabX, kTabY);
  EXPECT_EQ(h.m().downloaded_count, 1);
  h.frames(1);
  EXPECT_DOUBLE_EQ(h.m().slide.limite_abajo, (1 - 5) * 140);
  put_song(h, 3);  // listed at once, counted at the next tap
  h.frames(1);
  EXPECT_EQ(row_names(h).size(), 2u);
  EXPECT_EQ(h.m().downloaded_count, 1);
  h.frames(120);  // the short list springs down to its rest; tabs wait for it
  h.tap(kDownloadedTabX, kTabY);
  EXPECT_EQ(h.m().downloaded_count, 2);
}

TEST(AllSongs, TabsIgnoreATapAtTheEndOfADrag) {
  Harness h;
  open_all_songs(h);
  h.drag(kFavTabX, 125, kTabY);
  EXPECT_EQ(h.m().list_state, ListFilter::all);
}

TEST(AllSongs, HeaderControlsOnlyWhileTheListIsNearItsTop) {
  struct Case {
    double y_slide;
    bool shown;
  };
  const Case cases[] = {{396, true}, {368, true}, {367, false}, {200, false}};
  for (const Case& c : cases) {
    Harness h;
    open_all_songs(h);
    h.m().is_search = true;
    h.sim.keyboard().typed_text() = "الف";
    scroll_to(h, c.y_slide);
    EXPECT_EQ(drawn(h, "select_artist_spr").size(), c.shown ? 1u : 0u) << c.y_slide;
    EXPECT_EQ(drawn(h, "search_spr").size(), c.shown ? 1u : 0u) << c.y_slide;
    EXPECT_EQ(texts_at_x(h, 600).size(), c.shown ? 1u : 0u) << c.y_slide;  // the group label
    EXPECT_EQ(drawn(h, "tab_spr").size(), 3u);
    EXPECT_EQ(h.m().count_song_search, 5);  // the search stays in force
    h.tap(660, 240);
    EXPECT_EQ(h.m().state, c.shown ? Screen::select_artist : Screen::all_song) << c.y_slide;
  }
}

// The tabs were drawn 172 x 48 over boxes of 154 x 46: a tap on a tab's drawn
// right end did nothing.
TEST(AllSongs, EachTabIsDrawnTheSizeOfTheBoxItAnswers) {
  const ArtImage* art = find_art("tab_spr");
  ASSERT_NE(art, nullptr);
  const ListFilter filters[] = {ListFilter::all, ListFilter::fav, ListFilter::downloaded};
  Harness h;
  open_all_songs(h);
  const std::vector<DrawItem> tabs = drawn(h, "tab_spr");
  ASSERT_EQ(tabs.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const DrawItem& t = tabs[k];
    const float x2 = t.x + static_cast<float>(art->width) * t.xscale;
    const float y2 = t.y + static_cast<float>(art->height) * t.yscale;
    SCOPED_TRACE(k);
    EXPECT_EQ(t.y, 120);
    EXPECT_EQ(x2 - t.x, 154);
    EXPECT_EQ(y2 - t.y, 46);
    // Just inside each drawn corner chooses the tab; just past the drawn right end does not.
    for (const auto& [x, y] : {std::pair{t.x + 1, t.y + 1}, {x2 - 1, y2 - 1}}) {
      h.m().list_state = filters[(k + 1) % 3];
      h.frames(120);  // a short filtered list springs to its rest; tabs wait for it
      h.tap(x, y);
      EXPECT_EQ(h.m().list_state, filters[k]) << x << "," << y;
    }
    if (k == 2) {
      h.frames(120);
      h.tap(x2 + 1, t.y + 20);
      EXPECT_EQ(h.m().list_state, filters[k]);  // no tab there: the last choice stays
    }
  }
}

TEST(AllSongs, GroupLabelNamesTheSelection) {
  Harness h;
  open_all_songs(h);
  const auto label = [&h] { return texts_at_x(h, 600).at(0); };
  EXPECT_EQ(label().text, h.m().titles.all_title);
  EXPECT_EQ(label().color, (Color{221, 234, 245}));
  EXPECT_FLOAT_EQ(label().xscale, 0.75f);
  h.app.g.artist_selected = 2;
  h.frames(1);
  EXPECT_EQ(label().text, h.app.g.artist_selected_name[2]);
}

TEST(AllSongs, BothBackControlsLeadToTheMainMenu) {
  struct Case {
    float x, y;
    Screen state;
  };
  const Case cases[] = {{0, 30, Screen::main}, {69, 59, Screen::main}, {100, 90, Screen::main}, {116, 99, Screen::main},
                        {118, 50, Screen::all_song}};
  for (const Case& c : cases) {
    Harness h;
    open_all_songs(h);
    h.tap(c.x, c.y);
    EXPECT_EQ(h.m().state, c.state) << c.x << "," << c.y;
  }
}

TEST(AllSongs, ADownloadHidesTheRowsAndTabsButNotTheHeaderControls) {
  Harness h;
  open_all_songs(h);
  h.tap(360, 396);  // song 0 is missing
  ASSERT_EQ(h.m().downloading, 1);
  h.frames(1);
  EXPECT_TRUE(drawn(h, "buttonSPR").empty());
  EXPECT_TRUE(drawn(h, "tab_spr").empty());
  EXPECT_EQ(drawn(h, "select_artist_spr").size(), 1u);
  h.tap(360, 396);
  EXPECT_EQ(h.m().downloading, 1);
  EXPECT_EQ(h.m().timers.left[FrameTimers::kArchiveRequest], 117);  // not started again
  h.tap(67, 50);
  EXPECT_EQ(h.m().state, Screen::main);
}

}  // namespace
}  // namespace murattal::testing
