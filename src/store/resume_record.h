// A download's partial file and the record beside it that lets a later request
// continue it: the URL, the server's validators and the whole file's size. Used
// by the HTTP back ends (both write and read it) and by the download's clean-up;
// parsing works from bytes. No network here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace murattal {

struct ResumeRecord {
  std::string url;
  std::string etag;           // a strong ETag as the server sent it (quotes included), or ""
  std::string last_modified;  // the Last-Modified date as sent, or ""
  std::uint64_t total = 0;    // bytes of the whole file
  friend bool operator==(const ResumeRecord&, const ResumeRecord&) = default;

  // What If-Range carries: the strong ETag, else the date; "" when neither is known.
  std::string validator() const { return etag.empty() ? last_modified : etag; }
};

// "<file>.part" and "<file>.resume".
std::filesystem::path partial_path(const std::filesystem::path& file);
std::filesystem::path record_path(const std::filesystem::path& file);

std::string record_text(const ResumeRecord& r);
// nullopt for text that is not a whole record (a value holding a line break, a
// total that is not a positive number, no URL).
std::optional<ResumeRecord> parse_record(std::string_view text);

// The record of `file`'s partial file; nullopt when absent, unreadable or not a record.
std::optional<ResumeRecord> load_record(const std::filesystem::path& file);
bool save_record(const std::filesystem::path& file, const ResumeRecord& r);

// Where a request of url for `file` may continue: the partial file's size, with
// its record, when the record is for this url, has a validator and knows a total
// no smaller than the partial file, which is a regular file. nullopt: start from zero.
struct ResumePoint {
  std::uint64_t from = 0;
  ResumeRecord record;
};
std::optional<ResumePoint> resume_point(const std::filesystem::path& file, std::string_view url);

// Removes the partial file and its record.
void remove_partial(const std::filesystem::path& file);

}  // namespace murattal
