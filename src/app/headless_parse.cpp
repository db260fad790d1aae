// Reading the words of a headless script line; every refusal is a ScriptError
// whose message names the word and the range it missed.
#include "app/headless_parse.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <system_error>

namespace murattal {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Nesting of an expected JSON value; the dump itself nests a few levels.
constexpr std::size_t kDeepestExpected = 64;

// Accepts the word only when the parse consumes all of it, so "12px" is refused. from_chars reads
// "inf" and "nan" as numbers, which is why the result must also pass isfinite.
std::optional<double> read_decimal(std::string_view word) {
  double v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (word.empty() || ec != std::errc{} || end != word.data() + word.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::string range_text(double lo, double hi) { return plain_number(lo) + " to " + plain_number(hi); }

}  // namespace

ScriptLine::ScriptLine(std::string text, int number) : text_(std::move(text)), number_(number) {
  // isspace is undefined for negative values, which the bytes of UTF-8 text can be where char is
  // signed; hence the cast.
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t at = 0; at < text_.size();) {
    if (space(text_[at])) {
      ++at;
      continue;
    }
    const std::size_t begin = at;
    while (at < text_.size() && !space(text_[at])) ++at;
    // The offsets are kept beside the text so that after() and between() can cut the original line
    // with its inner spacing intact.
    words_.push_back({text_.substr(begin, at - begin), begin, at});
  }
}

std::string ScriptLine::after(std::size_t k) const {
  std::size_t at = words_[k].end;
  if (at < text_.size() && text_[at] == ' ') ++at;
  return text_.substr(at);
}

std::string ScriptLine::between(std::size_t k) const {
  std::size_t at = words_[k].end;
  if (at < text_.size() && text_[at] == ' ') ++at;
  // Word k must come before the last word. For "set a b  5" and k = 0, at is 4 and end moves back
  // from 9 to 7, which leaves "a b".
  std::size_t end = words_.back().begin;
  while (end > at && text_[end - 1] == ' ') --end;
  return text_.substr(at, end - at);
}

std::string plain_number(double v) {
  char text[32];
  // Fifteen significant digits print 0.1 as "0.1" and 1e9 as "1000000000"; seventeen would show
  // rounding noise.
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

double script_number(std::string_view word, double lo, double hi) {
  const auto v = read_decimal(word);
  if (!v) throw ScriptError{"not a number: " + std::string(word)};
  if (*v < lo || *v > hi)
    throw ScriptError{"out of range (" + range_text(lo, hi) + "): " + std::string(word)};
  return *v;
}

std::uint64_t parse_count(std::string_view word, std::uint64_t most) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // Digits are checked apart from the parse to choose the message: "2.5" and "-3" are "not a
  // count", "abc" is "not a number", and a digit string too long for 64 bits falls through to "out
  // of range".
  const bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits) throw ScriptError{std::string(read_decimal(word) ? "not a count: " : "not a number: ") +
                                 std::string(word)};
  if (ec != std::errc{} || end != word.data() + word.size() || v > most)
    throw ScriptError{"out of range (0 to " + std::to_string(most) + "): " + std::string(word)};
  return v;
}

fs::path inside_folder(const fs::path& folder, const std::string& relative) {
  const fs::path rel(relative);
  if (rel.empty() || rel.has_root_path())
    throw ScriptError{"not a path inside the working directory: " + relative};
  // Refused by spelling, even where the ".." would lead back inside, as in "a/../b".
  for (const fs::path& part : rel)
    if (part == "..") throw ScriptError{"not a path inside the working directory: " + relative};
  std::error_code ec_base, ec_full;
  // Both sides are resolved through links before comparing; the weak form allows a tail that does
  // not exist yet, so a file still to be written passes.
  const fs::path base = fs::weakly_canonical(folder, ec_base);
  const fs::path full = fs::weakly_canonical(folder / rel, ec_full);
  if (ec_base || ec_full) throw ScriptError{"cannot resolve " + relative};
  // Compares whole path components, so /work is no prefix of /workshop. Reaching the end of full
  // as well means the path is the folder itself, as with ".", which is refused too.
  const auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (b != base.end() || f == full.end())
    throw ScriptError{"leads outside the working directory: " + relative};
  return folder / rel;
}

// A key that itself holds dots ("workdir_files.part1/001.ogg") is matched whole,
// the longest such key first.
const json* find_path(const json& root, const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
  const json* at = &root;
  for (std::size_t k = 0; k < parts.size();) {
    if (at->is_object()) {
      const json* next = nullptr;
      std::size_t used = 0;
      std::string key;
      // Tries ever longer joins of the remaining parts and keeps the last hit. For
      // "workdir_files.part1/001.ogg" the first step uses one part, the next joins "part1/001" and
      // "ogg" into one key. There is no backtracking: if the rest of the path fails under the
      // longest key, a shorter one is not tried.
      for (std::size_t n = k; n < parts.size(); ++n) {
        key += (n == k ? "" : ".") + parts[n];
        if (const auto it = at->find(key); it != at->end()) {
          next = &*it;
          used = n + 1 - k;
        }
      }
      if (next == nullptr) return nullptr;
      at = next;
      k += used;
    } else if (at->is_array()) {
      const std::string& part = parts[k++];
      std::size_t index = 0;
      const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
      if (ec != std::errc{} || end != part.data() + part.size() || index >= at->size()) return nullptr;
      at = &(*at)[index];
    } else {
      return nullptr;
    }
  }
  // Points into root, so it is valid only while root lives unchanged; an empty path gives root
  // itself.
  return at;
}

bool json_matches(const json& actual, const json& expected) {
  // Comparing as doubles lets an integer 1 match 1.0; the tolerance is absolute, whatever the size
  // of the numbers.
  if (actual.is_number() && expected.is_number())
    return std::fabs(actual.get<double>() - expected.get<double>()) <= 1e-6;
  if (actual.is_array() && expected.is_array()) {
    if (actual.size() != expected.size()) return false;
    for (std::size_t k = 0; k < actual.size(); ++k)
      if (!json_matches(actual[k], expected[k])) return false;
    return true;
  }
  if (actual.is_object() && expected.is_object()) {
    // With equal sizes, finding each expected key in actual proves that neither side has extra
    // keys.
    if (actual.size() != expected.size()) return false;
    for (const auto& [key, value] : expected.items())
      if (!actual.contains(key) || !json_matches(actual[key], value)) return false;
    return true;
  }
  return actual == expected;
}

json parse_value(const std::string& text) {
  try {
    return json::parse(text, [](int depth, json::parse_event_t, json&) {
      // Thrown from inside the parse, so deep input stops early; ScriptError is not a
      // json::exception and passes the catch below with its own message.
      if (static_cast<std::size_t>(depth) > kDeepestExpected)
        throw ScriptError{"expected value nests deeper than " + std::to_string(kDeepestExpected)};
      return true;
    });
  } catch (const json::exception&) {
    throw ScriptError{"expected value is not JSON: " + text};
  }
}

// The default error handler would throw on invalid UTF-8.
std::string to_text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace murattal
