// The playlist table reader on any bytes, alone and inside its INI file: a table it
// accepts serialises to text that parses back to the identical table.
#include <optional>

#include "fuzz.h"
#include "store/ini_file.h"
#include "state/playlist_table.h"

using namespace murattal;

namespace {

void round_trip(std::string_view text) {
  const std::optional<PlaylistTable> table = PlaylistTable::parse(text);
  if (!table) return;
  fuzz::check(table->width() >= 1, "a table has a column");
  const std::string line = table->serialise();
  const std::optional<PlaylistTable> again = PlaylistTable::parse(line);
  fuzz::check(again.has_value(), "a serialised table parses");
  fuzz::check(*again == *table, "a serialised table parses to the same table");
  fuzz::check(again->serialise() == line, "serialising is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytes(data, size);
  round_trip(input);
  // The way a table file is read: the value of [playlist] value=.
  if (const auto value = IniDocument(input).text("playlist", "value")) round_trip(*value);
  return 0;
}
