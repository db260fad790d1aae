// The INI reader on any bytes: what was read survives a save and a reread, the
// saved bytes parse cleanly and save again unchanged (so no file is set aside, or
// grows, on every save), and a key set on it reads back as set.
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
  // What the app wrote it writes again unchanged: no file that changes or grows on
  // every save.
  fuzz::check(reread.bytes() == saved, "saving again changes nothing");
  // Keys the start-up reads, whatever the file holds, read the same after a save.
  for (const char* section : {"repeat", "screen", "theme", "app_alpha", "artist_i", "fav", "playlist"}) {
    fuzz::check(doc.text(section, "value") == reread.text(section, "value"), "a value survives a save");
    (void)doc.number(section, "value");
  }
  // A write of one key keeps the rest and reads back.
  if (doc.set("fuzz", "value", "1.5")) {
    const std::string with_key = doc.bytes();
    IniDocument written(with_key);
    fuzz::check(written.well_formed(), "bytes saved after a write parse cleanly");
    fuzz::check(written.bytes() == with_key, "saving after a write settles");
    fuzz::check(written.number("fuzz", "value") == 1.5, "a set key reads back");
  }
  (void)parse_number(input);
  return 0;
}
