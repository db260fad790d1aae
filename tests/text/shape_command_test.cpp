// Tests of the --shape command core: output format and the line rules
// (LF ends a line, a CR stays in it, a last line without LF still counts).
#include "text/shape_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace murattal {
namespace {

std::string run(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  EXPECT_EQ(run_shape_command(in, out), 0);
  return out.str();
}

TEST(ShapeCommand, WritesOneLineOfCodePointsPerInputLine) {
  struct Case {
    const char* name;
    std::string input, output;
  } cases[] = {
      {"no input", "", ""},
      {"empty line", "\n", "U+0020 U+0020\n"},
      {"two lines", "ال\nA B\n",
       "U+0020 U+FEDD U+FE8D U+0020 U+0020\nU+0041 U+0020 U+0042 U+0020 U+0020\n"},
      {"last line without newline", "ال\nA B",
       "U+0020 U+FEDD U+FE8D U+0020 U+0020\nU+0041 U+0020 U+0042 U+0020 U+0020\n"},
      {"CR before LF is part of the line", "A B\r\n",
       "U+0041 U+0020 U+0042 U+000D U+0020 U+0020\n"},
      {"code point above U+FFFF", "😀\n", "U+0020 U+1F600 U+0020 U+0020\n"},
      {"invalid byte", "\xFF\n", "U+0020 U+FFFD U+0020 U+0020\n"},
      {"NUL byte", std::string("a\0b\n", 4), "U+0061 U+0000 U+0062 U+0020 U+0020\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.input), c.output) << c.name;
}

}  // namespace
}  // namespace murattal
