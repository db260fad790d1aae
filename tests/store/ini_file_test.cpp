// Tests of the INI layer: number text both ways, clean-parse detection, and one-key
// writes that keep every other key and never drop a file they could not parse.
#include "store/ini_file.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include "store/notice_sink.h"
#include "store/safe_write.h"
#include "store/store_test_util.h"
#include "test_util.h"

namespace murattal {
namespace {

using test::put;
using test::slurp;
using test::TempDir;
using namespace std::string_view_literals;

TEST(IniNumbers, WrittenTextReadsBackBitForBit) {
  for (double v : {0.0, -0.0, 0.1, 0.5, 1.0 / 3.0, -1.0, 79.0, 1e300, -1e-300, 5e-324, DBL_MAX,
                   1700000000.123456}) {
    const std::string text = format_number(v);
    const auto back = parse_number(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(std::memcmp(&*back, &v, sizeof v), 0) << text;
  }
  EXPECT_EQ(format_number(0.5), "0.5");
  EXPECT_EQ(format_number(2), "2");
  EXPECT_EQ(format_number(NAN), "");
  EXPECT_EQ(format_number(INFINITY), "");
}

TEST(IniNumbers, OnlyAWholeFiniteNumberParses) {
  const struct {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"0.5", 0.5},   {"-1", -1.0},         {"+2", 2.0},          {"1e3", 1000.0},
      {"", {}},       {"abc", {}},          {"1abc", {}},         {"1,5", {}},
      {"0x10", {}},   {" 1", {}},           {"+", {}},            {"+-1", {}},
      {"nan", {}},    {"inf", {}},          {"-infinity", {}},    {"1e999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.expected) << '"' << c.text << '"';
}

TEST(IniNumbers, WholeNumberRejectsFractionsAndOverflow) {
  EXPECT_EQ(whole_number(2.0), 2);
  EXPECT_EQ(whole_number(-1.0), -1);
  EXPECT_EQ(whole_number(1.5), std::nullopt);
  EXPECT_EQ(whole_number(1e10), std::nullopt);
  EXPECT_EQ(whole_number(-1e300), std::nullopt);
}

TEST(IniDocument, FlagsInputThatSavingBackWouldLose) {
  const struct {
    const char* name;
    std::string_view bytes;
    bool well_formed;
  } cases[] = {
      {"empty", "", true},
      {"plain", "[a]\nvalue=1\n[b]\nvalue = 2\n", true},
      {"comments", "; top\n\n[a]\n; about value\nvalue=1\n", true},
      {"crlf", "[a]\r\nvalue=1\r\n", true},
      {"key before any section", "x=1\n[a]\ny=2\n", true},
      {"line without =", "[a]\nvalue=1\ngarbage\n", false},
      {"cut inside a section name", "[a]\nvalue=1\n[b", false},
      {"section line without ]", "[playlist\nvalue = x\n", false},
      {"unclosed section between good ones", "[a]\nv=1\n[b\nw=2\n[c]\nx=3\n", false},
      {"repeated key", "[a]\nvalue=1\nvalue=2\n", false},
      {"comment after the last key", "[a]\nvalue=1\n; end\n", false},
      {"NUL bytes", "[a]\nv=1\0\0[b]\nw=2\n"sv, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IniDocument(c.bytes).well_formed(), c.well_formed) << c.name;
}

TEST(IniDocument, ReadsWhatItCanFromDamagedBytes) {
  // A crash can leave NULs in the middle; the keys after them are still there.
  const IniDocument doc("[a]\nv=1\0\0\0[b]\nw = 2\njunk\n[c"sv);
  EXPECT_EQ(doc.number("a", "v"), 1.0);
  EXPECT_EQ(doc.number("b", "w"), 2.0);
  EXPECT_EQ(doc.text("c", "x"), std::nullopt);
  EXPECT_EQ(IniDocument("[a]\nv = not a number\n").number("a", "v"), std::nullopt);
  EXPECT_EQ(IniDocument("[a]\nv = not a number\n").text("a", "v"), "not a number");
}

// Whatever bytes a file holds, what a write saves parses cleanly again, so a
// damaged file is kept aside once and not on every later write.
TEST(IniDocument, SavedFormIsAlwaysWellFormed) {
  const std::string base = "; c\n[theme]\nvalue = 2\n\n[app_alpha]\r\nvalue=0.25\n[x]\nk = v\n";
  constexpr std::string_view kIniBytes = "[]=;#\n\r \0a"sv;
  std::mt19937 rng(7);
  for (int n = 0; n < 2000; ++n) {
    std::string damaged = base;
    for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0 && !damaged.empty(); --edits) {
      const size_t at = rng() % damaged.size();
      if (rng() % 2) {
        damaged[at] = kIniBytes[rng() % kIniBytes.size()];
      } else {
        damaged.erase(at, 1);
      }
    }
    IniDocument doc(damaged);
    ASSERT_TRUE(doc.set("theme", "value", "4"));
    const IniDocument again(doc.bytes());
    EXPECT_TRUE(again.well_formed()) << doc.bytes();
    EXPECT_EQ(again.bytes(), doc.bytes());
    EXPECT_EQ(again.number("theme", "value"), 4.0);
  }
}

// Texts whose saved form SimpleIni once read back differently: a comment over an
// empty "[]" saved over nothing and dropped (so the file counted as damaged again
// and each save set aside another copy), a section's comment saved as the first
// line and then taken for the file comment, or a key's leading UTF-8 mark saved
// at the start and then dropped (so each save changed the file).
TEST(IniFile, WhatASaveWritesReadsBackCleanAndSavesUnchanged) {
  const struct {
    const char* name;
    std::string_view bytes;
    bool damaged;
  } cases[] = {
      {"comment over [] after NULs", ";\0\0#\n[]"sv, true},
      {"comment over [] at the end", "# a\n\n# b\n[]\n", true},
      {"comment over [] before a key", "; f\n\n# c\n[]\nx=1\n", true},
      {"comment over [] after a key", "x=1\n; c\n[]\ny=2\n", true},
      {"[] with nothing in it", "[]\n[a]\nk=1\n", true},
      {"[] across lines", "[a]\nk=1\n; c\n[\n\n]\n", true},
      {"section comment below a blank first line", "\n; note\n[a]\nk=1\n", false},
      {"section comment after cut bytes", "[themhp_\0\0; note\r\n[a]\nk=1\n"sv, true},
      {"key starting with a UTF-8 mark", "\n\xEF\xBB\xBFk=1\n", false},
      {"key starting with a UTF-8 mark after a NUL", "x\0\xEF\xBB\xBFk=1\n"sv, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IniDocument doc(c.bytes);
    EXPECT_EQ(doc.well_formed(), !c.damaged);
    const IniDocument again(doc.bytes());
    EXPECT_TRUE(again.well_formed()) << doc.bytes();
    EXPECT_EQ(again.bytes(), doc.bytes());

    TempDir dir;
    const auto file = dir / "theme";
    put(file, c.bytes);
    ini_read_text(file, "a", "k", "");  // sets a damaged file aside and stores what it read
    ini_read_text(file, "a", "k", "");
    ASSERT_TRUE(ini_write_number(file, "theme", "value", 4));
    const std::string once = slurp(file);
    ASSERT_TRUE(ini_write_number(file, "theme", "value", 4));
    EXPECT_EQ(slurp(file), once);
    std::set<std::string> names{"theme"};
    if (c.damaged) {
      names.insert("theme.bad");
      EXPECT_EQ(slurp(dir / "theme.bad"), c.bytes);
    }
    EXPECT_EQ(test::names_in(dir.path()), names);
  }
}

// An unclosed "[" once made a section whose name ran into the next line: its
// keys could not be read, and every save added a line to the file.
TEST(IniDocument, SectionLineWithoutItsBracketIsDroppedWithItsKeys) {
  const IniDocument doc("[a]\nv=1\n[b\nw=2\n[c]\nx=3\n");
  EXPECT_EQ(doc.number("a", "v"), 1.0);
  EXPECT_EQ(doc.number("a", "w"), std::nullopt);  // not moved under the section before
  EXPECT_EQ(doc.number("c", "x"), 3.0);
  EXPECT_EQ(IniDocument(doc.bytes()).bytes(), doc.bytes());

  TempDir dir;
  const auto file = dir / "history.file";
  put(file, "[playlist\nvalue = {}\n");
  ASSERT_TRUE(ini_write_text(file, "playlist", "value", "1"));
  const std::string once = slurp(file);
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(ini_write_text(file, "playlist", "value", "1"));
  EXPECT_EQ(slurp(file), once);
  EXPECT_TRUE(IniDocument(once).well_formed());
  EXPECT_EQ(ini_read_text(file, "playlist", "value", ""), "1");
  EXPECT_EQ(slurp(dir / "history.file.bad"), "[playlist\nvalue = {}\n");
}

TEST(IniDocument, HandEditedNumbersReadPastQuotesAndComments) {
  const struct {
    const char* value;
    std::optional<double> expected;
  } cases[] = {
      {"\"2\"", 2.0},       {"'2'", 2.0},         {"2 ; note", 2.0},  {"2\t# note", 2.0},
      {"\"0.5\" ; x", 0.5}, {"-1 ;", -1.0},       {"2;note", {}},     {"2#3", {}},
      {"\"2", {}},          {"\"2'", {}},         {"\"\"", {}},       {"; 2", {}},
      {"\"two\"", {}},
  };
  for (const auto& c : cases) {
    const IniDocument doc(std::string("[a]\nvalue=") + c.value + "\n");
    EXPECT_EQ(doc.number("a", "value"), c.expected) << c.value;
  }
  // Texts are kept as written.
  EXPECT_EQ(IniDocument("[a]\nv = \"x\" ; y\n").text("a", "v"), "\"x\" ; y");
}

TEST(IniFile, AbsentFileOrKeyReadsTheFallback) {
  TempDir dir;
  const auto file = dir / "theme";
  EXPECT_EQ(ini_read_number(file, "app_alpha", "value", 0.5), 0.5);
  EXPECT_EQ(ini_read_text(file, "a", "b", "dflt"), "dflt");
  put(file, "[theme]\nvalue = 3\n[app_alpha]\nvalue = ,7\n");
  EXPECT_EQ(ini_read_number(file, "app_alpha", "value", 0.5), 0.5);
  EXPECT_EQ(ini_read_number(file, "theme", "other", -4), -4);
  EXPECT_EQ(ini_read_int(file, "theme", "value", 0), 3);
  EXPECT_EQ(ini_read_number(dir.path(), "theme", "value", 9), 9);  // a folder, not a file
}

TEST(IniFile, IntReadRejectsFractionsAndHugeValues) {
  TempDir dir;
  const auto file = dir / "setting.ini";
  put(file, "[a]\nv = 1.5\n[b]\nv = 1e12\n[c]\nv = -0\n");
  EXPECT_EQ(ini_read_int(file, "a", "v", 7), 7);
  EXPECT_EQ(ini_read_int(file, "b", "v", 7), 7);
  EXPECT_EQ(ini_read_int(file, "c", "v", 7), 0);
}

TEST(IniFile, WriteCreatesTheFileAndValuesReadBack) {
  TempDir dir;
  const auto file = dir / "theme";
  ASSERT_TRUE(ini_write_number(file, "app_alpha", "value", 0.1));
  ASSERT_TRUE(ini_write_text(file, "note", "value", "مرحبا = yes; #1"));
  EXPECT_EQ(ini_read_number(file, "app_alpha", "value", 0.5), 0.1);
  EXPECT_EQ(ini_read_text(file, "note", "value", ""), "مرحبا = yes; #1");
  EXPECT_EQ(test::names_in(dir.path()), std::set<std::string>{"theme"});
}

TEST(IniFile, WriteChangesOnlyItsKey) {
  TempDir dir;
  const auto file = dir / "setting.ini";
  put(file, "; kept comment\n\n[repeat]\nvalue = 1\n\n[screen]\n; why\nvalue = 0\nother = x\n");
  ASSERT_TRUE(ini_write_number(file, "mylist", "value", 1));
  ASSERT_TRUE(ini_write_number(file, "repeat", "value", 0));

  const IniDocument doc(slurp(file));
  EXPECT_EQ(doc.number("repeat", "value"), 0.0);
  EXPECT_EQ(doc.number("screen", "value"), 0.0);
  EXPECT_EQ(doc.text("screen", "other"), "x");
  EXPECT_EQ(doc.number("mylist", "value"), 1.0);
  EXPECT_NE(slurp(file).find("; kept comment"), std::string::npos);
  EXPECT_NE(slurp(file).find("; why"), std::string::npos);
  EXPECT_FALSE(path_exists(dir / "setting.ini.bad"));
}

TEST(IniFile, WriteOverADamagedFileKeepsTheOriginalAside) {
  const struct {
    const char* name;
    std::string_view bytes;
  } cases[] = {
      {"hand-edited", "[theme]\nvalue = 2\nvalue 3\n[app_alpha]\nvalue = 0.25\n"},
      {"truncated", "[theme]\nvalue = 2\n[app_alpha]\nvalue = 0.25\n[sett"},
      {"NUL tail", "[theme]\nvalue = 2\n[app_alpha]\nvalue = 0.25\n\0\0\0\0"sv},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "theme";
    put(file, c.bytes);
    ASSERT_TRUE(ini_write_number(file, "theme", "value", 4));

    EXPECT_EQ(slurp(dir / "theme.bad"), c.bytes);
    // What could be read survives in the new file next to the new value.
    EXPECT_EQ(ini_read_number(file, "theme", "value", 0), 4);
    EXPECT_EQ(ini_read_number(file, "app_alpha", "value", 0.5), 0.25);
    // The new file parses cleanly, so the next write keeps no further copy.
    ASSERT_TRUE(ini_write_number(file, "theme", "value", 5));
    EXPECT_FALSE(path_exists(dir / "theme.bad.1"));
  }
}

TEST(IniFile, DamageIsSetAsideWhenFirstRead) {
  TempDir dir;
  std::vector<Notice> notices;
  const DataFile file(dir / "theme", {nullptr, &notices});
  const std::string damaged = "[theme]\nvalue = 2\ngarbage\n[app_alpha]\nvalue = 0.25\n";
  put(file, damaged);
  EXPECT_EQ(ini_read_int(file, "theme", "value", 0), 2);

  EXPECT_EQ(slurp(dir / "theme.bad"), damaged);
  EXPECT_TRUE(IniDocument(slurp(file)).well_formed());
  EXPECT_EQ(ini_read_number(file, "app_alpha", "value", 0.5), 0.25);
  EXPECT_EQ(notices, (std::vector<Notice>{{NoticeKind::set_aside, dir / "theme.bad"}}));
  // Clean now: later reads keep no further copy.
  ini_read_int(file, "theme", "value", 0);
  EXPECT_EQ(test::names_in(dir.path()), (std::set<std::string>{"theme", "theme.bad"}));
}

// A named pipe with no writer blocked the start for ever.
TEST(IniFile, NamedPipeReadsAsUnreadableAndIsNeverReplaced) {
  TempDir dir;
  std::vector<Notice> notices;
  const DataFile file(dir / "setting.ini", {nullptr, &notices});
  ASSERT_TRUE(test::make_fifo(file));
  EXPECT_EQ(ini_read_int(file, "screen", "value", 1), 1);
  EXPECT_FALSE(ini_write_number(file, "repeat", "value", 1));
  EXPECT_EQ(std::filesystem::status(file).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(notices, (std::vector<Notice>{{NoticeKind::unreadable, file},
                                          {NoticeKind::cannot_save, file}}));
}

TEST(IniFile, RefusedWritesLeaveEverythingAsItWas) {
  TempDir dir;
  const auto file = dir / "setting.ini";
  put(file, "[repeat]\nvalue = 1\n");
  EXPECT_FALSE(ini_write_number(file, "repeat", "value", NAN));
  EXPECT_FALSE(ini_write_number(file, "repeat", "value", INFINITY));
  EXPECT_FALSE(ini_write_text(file, "repeat", "value", "two\nlines"));
  EXPECT_FALSE(ini_write_text(file, "repeat", "value", " padded"));
  EXPECT_FALSE(ini_write_text(file, "repeat", "a=b", "1"));
  EXPECT_FALSE(ini_write_text(file, "re]peat", "value", "1"));
  EXPECT_FALSE(ini_write_text(file, "", "value", "1"));
  EXPECT_EQ(slurp(file), "[repeat]\nvalue = 1\n");
  EXPECT_FALSE(ini_write_number(dir / "absent", "a", "b", NAN));
  EXPECT_FALSE(path_exists(dir / "absent"));
}

TEST(IniFile, FailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const auto file = dir / "artist";
  put(file, "[artist_i]\nvalue = 2\n");
  {
    const test::DiskFull full;
    EXPECT_FALSE(ini_write_number(file, "artist_i", "value", 1));
  }
  EXPECT_EQ(slurp(file), "[artist_i]\nvalue = 2\n");

  // Something at the path that cannot be read is never replaced.
  const auto folder = dir / "favfile";
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(ini_write_number(folder, "fav", "keyy0", 1));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
}  // namespace murattal
