// The core of `murattal --shape`: shapes each input line and prints its code
// points, so the shaping can be checked from outside. Reads and writes streams only.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace murattal {

// Reads UTF-8 lines from in and writes, for each, the code points of its shaped
// text as U+XXXX (upper-case hex, at least four digits) separated by single
// spaces, one output line per input line. Lines end at "\n" only: a "\r" before
// it belongs to the line's text and is shaped with it. A last line without "\n"
// is still a line; an input ending in "\n" has no empty line after it.
// Returns 0.
int run_shape_command(std::istream& in, std::ostream& out);

// One output line (without the newline) for one input line.
std::string shape_line_code_points(std::string_view line);

}  // namespace murattal
