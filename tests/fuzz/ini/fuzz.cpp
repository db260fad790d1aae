// The INI reader on any bytes: what was read survives a save and a reread, saving
// again settles within a few passes (no file that grows on every save), and a key
// set on it reads back as set.
#include <string>
#include <utility>

#include "fuzz.h"
#include "store/ini_file.h"

using namespace murattal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytes(data, size);
  IniDocument doc(input);
  const std::string saved = doc.bytes();
  IniDocument reread(saved);
  fuzz::check(reread.well_formed(), "saved bytes parse cleanly");
  // Comments may gain blank lines before a section once; nothing may grow for ever.
  std::string pass = reread.bytes(), next = IniDocument(pass).bytes();
  for (int k = 0; k < 3 && next != pass; ++k) pass = std::exchange(next, IniDocument(next).bytes());
  fuzz::check(next == pass, "saving again settles");
  // Keys the start-up reads, whatever the file holds, read the same after a save.
  for (const char* section : {"repeat", "screen", "theme", "app_alpha", "artist_i", "fav", "playlist"}) {
    fuzz::check(doc.text(section, "value") == reread.text(section, "value"), "a value survives a save");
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
