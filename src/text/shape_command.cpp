// The `--shape` command: one line of U+XXXX code points per input line.
// Its output is compared byte for byte by outside checks, so it must never change format.
#include "text/shape_command.h"

#include <istream>
#include <ostream>

#include "text/shaper.h"
#include "text/utf8.h"

namespace murattal {

std::string shape_line_code_points(std::string_view line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string shaped = utf8_support(line);
  std::string out;
  out.reserve(shaped.size() * 3);
  for (std::size_t i = 0; i < shaped.size();) {
    const char32_t c = utf8_decode_next(shaped, i);
    if (!out.empty()) out.push_back(' ');
    out += "U+";
    int digits = 4;
    while (digits < 8 && (c >> (4 * digits)) != 0) ++digits;
    for (int d = digits - 1; d >= 0; --d) out.push_back(kHex[(c >> (4 * d)) & 0xF]);
  }
  return out;
}

int run_shape_command(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) out << shape_line_code_points(line) << '\n';
  out.flush();
  return 0;
}

}  // namespace murattal
