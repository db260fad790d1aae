// Tests of the playlist table: exact one-line round trip, strict parsing of damaged
// or foreign text, and the stable descending sort with texts after numbers.
#include "state/playlist_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace murattal {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

PlaylistTable sample_table() {
  const Cell cells[][3] = {
      {"part1/001.ogg", 0.1, 0.0},
      {"part1/093.ogg", 1e300, -0.0},
      {"two\nlines \"quoted\" back\\slash \t", 5e-324, -1.0},
      {"سورة الفاتحة", -1e-300, 9007199254740993.0},
      {"", 1700000000.123456, 79.0},
      {"\r\x01 control", std::string("text in a number column"), 2.5},
  };
  PlaylistTable table(3, 6);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 3; ++c) table.set(c, r, cells[r][c]);
  return table;
}

TEST(PlaylistTable, SerialisedLineReadsBackIdentical) {
  const PlaylistTable table = sample_table();
  const std::string line = table.serialise();
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;

  const auto back = PlaylistTable::parse(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, table);
  // operator== takes -0.0 for 0.0; the bits must survive too.
  for (int r = 0; r < table.height(); ++r) {
    for (int c = 0; c < 3; ++c) {
      if (table.is_number(c, r)) {
        EXPECT_TRUE(same_bits(back->number(c, r), table.number(c, r))) << r << "," << c;
      }
    }
  }
  EXPECT_EQ(back->serialise(), line);
}

TEST(PlaylistTable, EmptyAndWideTablesRoundTrip) {
  for (const PlaylistTable& table : {PlaylistTable(3, 0), PlaylistTable(1, 2), PlaylistTable(5, 1)}) {
    const auto back = PlaylistTable::parse(table.serialise());
    ASSERT_TRUE(back) << table.serialise();
    EXPECT_EQ(back->width(), table.width());
    EXPECT_EQ(back->height(), table.height());
  }
}

TEST(PlaylistTable, NonFiniteNumbersAreNeverStored) {
  PlaylistTable table(3, 1);
  table.set(1, 0, 7.0);
  table.set(1, 0, NAN);
  table.set(1, 0, INFINITY);
  table.set(1, 0, -INFINITY);
  EXPECT_EQ(table.number(1, 0), 7.0);
  EXPECT_TRUE(PlaylistTable::parse(table.serialise()));
}

TEST(PlaylistTable, OutsideTheGridReadsZeroAndWritesNothing) {
  PlaylistTable table(3, 2);
  table.set(3, 0, 5.0);
  table.set(0, 2, 5.0);
  table.set(-1, 0, 5.0);
  EXPECT_EQ(table, PlaylistTable(3, 2));
  EXPECT_EQ(table.number(0, 2), 0.0);
  EXPECT_EQ(table.text(-1, 0), "");
  table.set(0, 1, std::string("part1/001.ogg"));
  EXPECT_EQ(table.number(0, 1), 0.0);  // a text cell has no number
  EXPECT_FALSE(table.is_number(0, 1));
}

TEST(PlaylistTable, ParseAcceptsIntegersWrittenByHand) {
  const auto table = PlaylistTable::parse(R"({"width":3,"height":1,"cells":[["part1/001.ogg",-1,5]]})");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->text(0, 0), "part1/001.ogg");
  EXPECT_EQ(table->number(1, 0), -1.0);
  EXPECT_EQ(table->number(2, 0), 5.0);
}

TEST(PlaylistTable, ParseRejectsAnythingButAWellFormedTable) {
  const char* cases[] = {
      "",
      "garbage",
      "[]",
      "null",
      R"({"width":3,"height":1})",
      R"({"width":3,"height":1,"cells":[["a",1,2]],"extra":0})",
      R"({"width":3,"height":2,"cells":[["a",1,2]]})",           // height too big
      R"({"width":3,"height":0,"cells":[["a",1,2]]})",           // height too small
      R"({"width":2,"height":1,"cells":[["a",1,2]]})",           // width mismatch
      R"({"width":3,"height":2,"cells":[["a",1,2],["b",1]]})",   // ragged
      R"({"width":0,"height":0,"cells":[]})",
      R"({"width":-3,"height":1,"cells":[["a",1,2]]})",
      R"({"width":3.0,"height":1,"cells":[["a",1,2]]})",
      R"({"width":"3","height":1,"cells":[["a",1,2]]})",
      R"({"width":3,"height":true,"cells":[["a",1,2]]})",
      R"({"width":3,"height":1,"cells":[["a",true,2]]})",
      R"({"width":3,"height":1,"cells":[["a",null,2]]})",
      R"({"width":3,"height":1,"cells":[["a",[1],2]]})",
      R"({"width":3,"height":1,"cells":[["a",{"n":1},2]]})",
      R"({"width":3,"height":1,"cells":[["a",1e400,2]]})",
      R"({"width":3,"height":1,"cells":[["a",NaN,2]]})",
      R"({"width":3,"height":1,"cells":{"0":["a",1,2]}})",
      R"({"width":3,"height":1,"cells":[["a",1,2]]} trailing)",
      "{\"width\":3,\"height\":1,\"cells\":[[\"a\nb\",1,2]]}",  // raw line break in a text
  };
  for (const char* text : cases) EXPECT_FALSE(PlaylistTable::parse(text)) << text;
}

// Every cut of a saved line, as a file truncated mid-write would hold it.
TEST(PlaylistTable, ParseRejectsEveryTruncation) {
  const std::string line = sample_table().serialise();
  for (size_t n = 0; n < line.size(); ++n)
    EXPECT_FALSE(PlaylistTable::parse(std::string_view(line).substr(0, n))) << n;
}

// Random byte damage to a saved line: never a crash, and whatever still parses is
// a table that saves and loads back identical.
TEST(PlaylistTable, DamagedLinesNeverCrashAndAcceptedOnesRoundTrip) {
  constexpr std::string_view kJsonBytes = "[]{},:\"0-e.";
  const std::string line = sample_table().serialise();
  std::mt19937 rng(20240601);
  for (int n = 0; n < 3000; ++n) {
    std::string damaged = line;
    for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0 && !damaged.empty(); --edits) {
      const size_t at = rng() % damaged.size();
      switch (rng() % 3) {
        case 0: damaged[at] = static_cast<char>(rng()); break;
        case 1: damaged.erase(at, 1); break;
        default: damaged.insert(at, 1, kJsonBytes[rng() % kJsonBytes.size()]); break;
      }
    }
    const auto table = PlaylistTable::parse(damaged);
    if (table) {
      EXPECT_EQ(PlaylistTable::parse(table->serialise()), table) << damaged;
    }
  }
}

TEST(PlaylistTable, SortIsDescendingStableWithTextsLast) {
  // Column 0 names each row; column 1 is the key.
  const Cell keys[] = {1.0, 5.0, std::string("x"), 5.0, -1.0, std::string("y"), 3.0, -0.0, 0.0, -1.0};
  PlaylistTable table(3, 10);
  for (int r = 0; r < 10; ++r) {
    table.set(0, r, std::string(1, static_cast<char>('a' + r)));
    table.set(1, r, keys[r]);
  }
  table.sort_descending(1);
  std::string order;
  for (int r = 0; r < table.height(); ++r) order += table.text(0, r);
  EXPECT_EQ(order, "bdgahiejcf");

  // Many equal keys over a full-sized table, where an unstable sort reorders them:
  // keys r % 4, so the result is the rows of key 3, 2, 1, 0, each in rising r.
  PlaylistTable big(3, 80);
  for (int r = 0; r < 80; ++r) {
    big.set(1, r, static_cast<double>(r % 4));
    big.set(2, r, static_cast<double>(r));
  }
  big.sort_descending(1);
  for (int r = 0; r < 80; ++r) {
    EXPECT_EQ(big.number(2, r), (3 - r / 20) + 4 * (r % 20)) << r;
  }

  const PlaylistTable before = table;
  table.sort_descending(3);  // no such column: nothing moves
  EXPECT_EQ(table, before);
}

}  // namespace
}  // namespace murattal
