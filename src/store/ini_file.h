// INI files: parsing from bytes (SimpleIni) and one-key reads and writes of files.
// Used by the settings and playlist code and the screens; a write changes only its
// key, goes through store_file, and never drops a file it could not fully parse.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/data_folder.h"

namespace murattal {

// Shortest text that reads back as the same double; "" for NaN and infinities.
std::string format_number(double value);
// The number a whole text holds ("0.5", "-1", "+2", "1e3"), read the same in any
// locale; nullopt for anything else, including NaN, infinities and overflow.
std::optional<double> parse_number(std::string_view text);
// The number as an int when it is a whole number in int's range.
std::optional<int> whole_number(double value);

// One INI file's content, parsed from bytes. Parsing never fails: lines that are
// not a section, a key=value or a comment are skipped, a NUL byte ends a line, and
// the keys under a section line without its "]" are dropped.
class IniDocument {
 public:
  explicit IniDocument(std::string_view bytes = {});
  ~IniDocument();
  IniDocument(IniDocument&&) noexcept;
  IniDocument& operator=(IniDocument&&) noexcept;

  // True when saving it back would keep every line of the bytes it was parsed
  // from: no skipped lines, no NUL bytes. What bytes() gives is always well
  // formed, and parsed and saved again it comes out the same.
  bool well_formed() const { return well_formed_; }

  std::optional<std::string> text(std::string_view section, std::string_view key) const;
  // The value as a number, read past one pair of quotes and a trailing comment
  // (";" or "#" after a blank) that a hand edit may have added.
  std::optional<double> number(std::string_view section, std::string_view key) const;

  // False, changing nothing, when the names or the value would not read back
  // unchanged (line breaks, NUL, surrounding blanks, "=" in a key, "]" in a section).
  bool set(std::string_view section, std::string_view key, std::string_view value);

  std::string bytes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool well_formed_ = true;
};

// Reads of one value from a file (through ini_load): an absent or unreadable file,
// section or key, or a value of the wrong form, gives the fallback. A number may
// carry quotes or a trailing comment, as in value="2" or value=2 ; note.
double ini_read_number(const DataFile& file, std::string_view section,
                       std::string_view key, double fallback);
int ini_read_int(const DataFile& file, std::string_view section,
                 std::string_view key, int fallback);
std::string ini_read_text(const DataFile& file, std::string_view section,
                          std::string_view key, std::string_view fallback);

// Writes of one key: reads the file (an absent one starts empty), sets the key and
// stores the file through store_file (at once, or handed to the folder's writer),
// other keys untouched. A file that did not parse cleanly is first kept as
// "<name>.bad" (see keep_bad_copy). False when nothing was stored: the file exists
// but cannot be read, the value cannot be stored (a non-finite number, a text with
// a line break), or, without a writer, the copy or the write failed; a writer
// reports its failures later, as notices.
bool ini_write_number(const DataFile& file, std::string_view section,
                      std::string_view key, double value);
bool ini_write_text(const DataFile& file, std::string_view section,
                    std::string_view key, std::string_view value);

// The parsed content of a file; an absent or unreadable file gives an empty one
// (an unreadable notice when something is there). A file that did not parse
// cleanly is kept as "<name>.bad" and replaced by what could be read of it.
IniDocument ini_load(const DataFile& file);

}  // namespace murattal
