// The shaper on any bytes: its output is the earlier walk's byte for byte and
// valid UTF-8, shaping it again never fails, and the --shape line for the input
// prints one code point per output one.
#include <algorithm>

#include "fuzz.h"
#include "text/reference_shaper.h"
#include "text/shape_command.h"
#include "text/shaper.h"
#include "text/utf8.h"

using namespace murattal;

namespace {

std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) utf8_decode_next(text, i);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytes(data, size);
  const std::string shaped = utf8_support(input);
  fuzz::check(shaped == testing::reference_utf8_support(input), "the same bytes as the reference walk");
  // Valid UTF-8: every code point re-encodes to the same bytes.
  std::string again;
  for (std::size_t i = 0; i < shaped.size();) utf8_append(again, utf8_decode_next(shaped, i));
  fuzz::check(again == shaped, "the shaped text is valid UTF-8");
  utf8_support(shaped);
  const std::string line = shape_line_code_points(input);
  const auto printed = static_cast<std::size_t>(std::count(line.begin(), line.end(), 'U'));
  fuzz::check(printed == code_points(shaped), "--shape prints one code point per shaped one");
  return 0;
}
