// The resume record as "key=value" lines, written through the safe write.
#include "store/resume_record.h"

#include <charconv>
#include <system_error>

#include "store/safe_write.h"

namespace murattal {

namespace fs = std::filesystem;

namespace {

// Ties a partial download to the record that describes it. save_record writes the text that
// load_record reads back through parse_record, and resume_point then checks the record against the
// URL and the partial file on disk. A failed check gives nullopt, so the caller starts from zero.
constexpr std::size_t kMostRecordBytes = 16 * 1024;

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
  fs::path p = file;
  // Appends to the name itself, so "a.mp3" becomes "a.mp3.part" and keeps its own extension.
  p += std::string(suffix);
  return p;
}

bool plain_value(std::string_view v) { return v.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

fs::path partial_path(const fs::path& file) { return with_suffix(file, ".part"); }
fs::path record_path(const fs::path& file) { return with_suffix(file, ".resume"); }

std::string record_text(const ResumeRecord& r) {
  return "url=" + r.url + "\netag=" + r.etag + "\nlast_modified=" + r.last_modified +
         "\ntotal=" + std::to_string(r.total) + "\n";
}

std::optional<ResumeRecord> parse_record(std::string_view text) {
  ResumeRecord r;
  bool total_seen = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Splits at the first '=', so a URL with a query such as "?a=b" stays whole in the value.
    const std::size_t eq = line.find('=');
    // Lines are already cut at '\n', so plain_value catches a stray '\r' here. A blank line has no
    // '=' and refuses the whole record.
    if (eq == std::string_view::npos || !plain_value(line)) return std::nullopt;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "url") {
      r.url = value;
    } else if (key == "etag") {
      r.etag = value;
    } else if (key == "last_modified") {
      r.last_modified = value;
    } else if (key == "total") {
      const auto [at, ec] = std::from_chars(value.data(), value.data() + value.size(), r.total);
      // The number must fill the value: "12x" stops early, and "-5", an empty value or an overflow
      // sets ec.
      total_seen = ec == std::errc{} && at == value.data() + value.size() && r.total > 0;
      if (!total_seen) return std::nullopt;
    }
  }
  if (r.url.empty() || !total_seen) return std::nullopt;
  return r;
}

std::optional<ResumeRecord> load_record(const fs::path& file) {
  const auto bytes = read_file_bytes(record_path(file));
  if (!bytes || bytes->size() > kMostRecordBytes) return std::nullopt;
  return parse_record(*bytes);
}

bool save_record(const fs::path& file, const ResumeRecord& r) {
  // A line break inside a value would read back as an extra line, perhaps a second "total=".
  if (!plain_value(r.url) || !plain_value(r.etag) || !plain_value(r.last_modified)) return false;
  return safe_write(record_path(file), record_text(r));
}

std::optional<ResumePoint> resume_point(const fs::path& file, std::string_view url) {
  auto record = load_record(file);
  if (!record || record->url != url || record->validator().empty()) return std::nullopt;
  std::error_code ec;
  const fs::path part = partial_path(file);
  // symlink_status does not follow links, so a link under the partial name is refused.
  if (fs::symlink_status(part, ec).type() != fs::file_type::regular) return std::nullopt;
  const std::uint64_t size = fs::file_size(part, ec);
  // With a total of 1000, sizes 1 to 1000 pass and 1001 is refused.
  if (ec || size == 0 || size > record->total) return std::nullopt;
  return ResumePoint{size, std::move(*record)};
}

void remove_partial(const fs::path& file) {
  std::error_code ec;
  // The partial file goes first: a record left alone makes resume_point return nullopt. Errors are
  // ignored.
  fs::remove(partial_path(file), ec);
  fs::remove(record_path(file), ec);
}

}  // namespace murattal
