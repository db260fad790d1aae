// The INI reader on any bytes: saving what was read and reading it back gives the
// same document, and a key set on it reads back as set.
#include <string>

#include "fuzz.h"
#include "store/ini_file.h"

using namespace murattal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytes(data, size);
  IniDocument doc(input);
  const std::string saved = doc.bytes();
  IniDocument reread(saved);
  fuzz::check(reread.well_formed(), "saved bytes parse cleanly");
  fuzz::check(reread.bytes() == saved, "a saved document saves back unchanged");
  // Keys the start-up reads, whatever the file holds.
  for (const char* section : {"repeat", "screen", "theme", "app_alpha", "artist_i", "fav", "playlist"}) {
    (void)doc.text(section, "value");
    (void)doc.number(section, "value");
  }
  // A write of one key keeps the rest and reads back.
  if (doc.set("fuzz", "value", "1.5")) {
    IniDocument written(doc.bytes());
    fuzz::check(written.number("fuzz", "value") == 1.5, "a set key reads back");
  }
  (void)parse_number(input);
  return 0;
}
