// INI parsing over SimpleIni and the one-key file reads and writes built on it.
// Called by settings, playlists and screens; writes go only through store_file.
#include "store/ini_file.h"

// Files are UTF-8 and read through the char interface, so no conversion library;
// the template bodies are compiled here rather than linked from libsimpleini.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "store/notice_sink.h"
#include "store/safe_write.h"

namespace murattal {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_break(char c) { return c == '\n' || c == '\r'; }
bool is_comment_mark(char c) { return c == ';' || c == '#'; }

// Lines holding anything but blanks; SimpleIni drops none of these on a clean parse.
int count_content_lines(std::string_view bytes) {
  int count = 0;
  bool content = false;
  for (char c : bytes) {
    if (is_line_break(c)) {
      count += content ? 1 : 0;
      content = false;
    } else if (!is_blank(c)) {
      content = true;
    }
  }
  return count + (content ? 1 : 0);
}

bool has_surrounding_blanks(std::string_view s) {
  return !s.empty() && (is_blank(s.front()) || is_blank(s.back()));
}

bool has_any_of(std::string_view s, std::string_view chars) {
  return s.find_first_of(chars) != std::string_view::npos;
}

const std::string_view kBreaks("\r\n\0", 3);
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool storable_section(std::string_view s) {
  return !s.empty() && !has_surrounding_blanks(s) && !has_any_of(s, kBreaks) &&
         s.find(']') == std::string_view::npos;
}

bool storable_key(std::string_view k) {
  return !k.empty() && !has_surrounding_blanks(k) && !has_any_of(k, kBreaks) &&
         k.find('=') == std::string_view::npos && !is_comment_mark(k.front()) &&
         k.front() != '[';
}

bool storable_value(std::string_view v) {
  return !has_surrounding_blanks(v) && !has_any_of(v, kBreaks);
}

// The number part of a hand-edited value: a trailing comment (";" or "#" after a
// blank) and one pair of surrounding quotes are not part of it.
std::string_view number_part(std::string_view v) {
  for (size_t at = 1; at < v.size(); ++at) {
    if (is_comment_mark(v[at]) && is_blank(v[at - 1])) {
      v = v.substr(0, at);
      break;
    }
  }
  while (!v.empty() && is_blank(v.back())) v.remove_suffix(1);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

// Re-adds the keys of the unnamed section, each with its own comment, so that the
// section's comment is gone; a section with no key goes whole (saved, it would
// write only blank lines).
void tidy_unnamed_section(CSimpleIniA& ini) {
  CSimpleIniA::TNamesDepend sections;
  ini.GetAllSections(sections);
  const auto unnamed = std::find_if(sections.begin(), sections.end(),
                                    [](const auto& s) { return *s.pItem == '\0'; });
  if (unnamed == sections.end()) return;
  if (unnamed->pComment == nullptr && ini.GetSectionSize("") > 0) return;
  CSimpleIniA::TNamesDepend keys;
  ini.GetAllKeys("", keys);
  keys.sort(CSimpleIniA::Entry::LoadOrder());
  struct Kept {
    std::string key, value;
    std::optional<std::string> comment;
  };
  std::vector<Kept> kept;
  for (const auto& key : keys) {
    kept.push_back({key.pItem, ini.GetValue("", key.pItem, ""),
                    key.pComment ? std::optional<std::string>(key.pComment) : std::nullopt});
  }
  ini.Delete("", nullptr);
  for (const auto& k : kept) {
    ini.SetValue("", k.key.c_str(), k.value.c_str(), k.comment ? k.comment->c_str() : nullptr);
  }
}

}  // namespace

std::string format_number(double value) {
  if (!std::isfinite(value)) return {};
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<double> parse_number(std::string_view text) {
  // from_chars takes no leading "+"; a hand-edited "+1" still means 1.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> whole_number(double value) {
  if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

struct IniDocument::Impl {
  CSimpleIniA ini{/*a_bIsUtf8=*/true};
  // Whether SimpleIni took the comment lines opening the file as the file's own
  // comment; it saves that one apart from the first section's.
  bool file_comment = false;
};

IniDocument::IniDocument(std::string_view bytes) : impl_(std::make_unique<Impl>()) {
  // SimpleIni stops at a NUL byte; a file cut short by a crash often ends in NULs,
  // and the lines after one should still be read.
  std::string data(bytes);
  bool had_nul = false;
  for (char& c : data) {
    if (c == '\0') {
      c = '\n';
      had_nul = true;
    }
  }
  const std::string_view body =
      std::string_view(data).substr(std::string_view(data).starts_with(kUtf8Mark) ? 3 : 0);
  impl_->file_comment = !body.empty() && is_comment_mark(body.front());
  if (impl_->ini.LoadData(data) < 0) {
    impl_->ini.Reset();
    impl_->file_comment = false;
    well_formed_ = false;
    return;
  }
  // An unclosed "[" leaves SimpleIni with a section name running into the next
  // key's line; no reader asks for such a section, and saving it would add a line
  // on every write. It is damage, and its keys go.
  bool broken_section = false;
  CSimpleIniA::TNamesDepend sections;
  impl_->ini.GetAllSections(sections);
  for (const auto& section : sections) {
    if (has_any_of(section.pItem, "\r\n")) {
      impl_->ini.Delete(section.pItem, nullptr);
      broken_section = true;
    }
  }
  // "[]" names the section of the keys above every section line, which is saved
  // without a line of its own; a comment over "[]" would be saved over nothing, or
  // over the first key, and read back as something else. The "[]" goes anyway.
  tidy_unnamed_section(impl_->ini);
  // Skipped lines (no "=", a cut-off "[", a trailing comment, a repeated key)
  // show up as fewer lines in the saved form than in the input.
  well_formed_ = !had_nul && !broken_section &&
                 count_content_lines(this->bytes()) >= count_content_lines(data);
}

IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

std::optional<std::string> IniDocument::text(std::string_view section,
                                             std::string_view key) const {
  const char* value = impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<double> IniDocument::number(std::string_view section, std::string_view key) const {
  const auto value = text(section, key);
  return value ? parse_number(number_part(*value)) : std::nullopt;
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  if (!storable_section(section) || !storable_key(key) || !storable_value(value)) return false;
  return impl_->ini.SetValue(std::string(section).c_str(), std::string(key).c_str(),
                             std::string(value).c_str()) >= 0;
}

std::string IniDocument::bytes() const {
  std::string out;
  if (impl_->ini.Save(out) < 0) return {};
  // SimpleIni reads a file's first line apart: a UTF-8 mark there is dropped, and
  // comment lines there are the file comment (saved with blank lines after it).
  // A key starting with the mark, or a section's comment, saved first would read
  // back as something else; a blank first line keeps them as they are.
  const bool comment_first = !out.empty() && is_comment_mark(out.front());
  if (out.starts_with(kUtf8Mark) || (comment_first && !impl_->file_comment)) out.insert(0, "\n");
  return out;
}

IniDocument ini_load(const DataFile& file) {
  const auto bytes = read_file_bytes(file);
  if (!bytes) {
    if (path_exists(file)) record_notice(file, NoticeKind::unreadable, file);
    return IniDocument();
  }
  IniDocument doc(*bytes);
  // Damage is set aside when it is found, not at the next write: the original
  // goes to "<name>.bad" and what could be read takes its place.
  if (!doc.well_formed() && keep_bad_copy(file, *bytes)) store_file(file, doc.bytes());
  return doc;
}

double ini_read_number(const DataFile& file, std::string_view section,
                       std::string_view key, double fallback) {
  return ini_load(file).number(section, key).value_or(fallback);
}

int ini_read_int(const DataFile& file, std::string_view section,
                 std::string_view key, int fallback) {
  const auto value = ini_load(file).number(section, key);
  if (!value) return fallback;
  return whole_number(*value).value_or(fallback);
}

std::string ini_read_text(const DataFile& file, std::string_view section,
                          std::string_view key, std::string_view fallback) {
  auto value = ini_load(file).text(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

bool ini_write_text(const DataFile& file, std::string_view section,
                    std::string_view key, std::string_view value) {
  const auto old = read_file_bytes(file);
  // Something is there that we cannot read: replacing it would lose it.
  if (!old && path_exists(file)) {
    record_notice(file, NoticeKind::cannot_save, file);
    return false;
  }

  IniDocument doc(old ? std::string_view(*old) : std::string_view());
  if (!doc.set(section, key, value)) return false;
  if (!doc.well_formed() && !keep_bad_copy(file, *old)) return false;
  return store_file(file, doc.bytes());
}

bool ini_write_number(const DataFile& file, std::string_view section,
                      std::string_view key, double value) {
  if (!std::isfinite(value)) return false;
  return ini_write_text(file, section, key, format_number(value));
}

}  // namespace murattal
