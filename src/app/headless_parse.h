// The words of a headless script line: numbers and counts read strictly within
// their ranges, paths kept inside the working directory, dotted paths into the
// dump and the JSON values `expect` compares. Used by the script's commands only.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace murattal {

// A line the script language cannot run: exit status 2.
struct ScriptError {
  std::string message;
};
// A check of the app that failed: exit status 1.
struct ExpectFailed {
  std::string message;
};

// One line of the script cut into words; words[0] is the command.
class ScriptLine {
 public:
  ScriptLine(std::string text, int number);
  const std::string& text() const { return text_; }
  int number() const { return number_; }
  std::size_t size() const { return words_.size(); }
  const std::string& operator[](std::size_t k) const { return words_[k].text; }
  // The text after word k, less the one space that follows it.
  std::string after(std::size_t k) const;
  // The text from after word k (as `after`) to the start of the last word, less
  // the spaces before that word.
  std::string between(std::size_t k) const;

 private:
  struct Word {
    std::string text;
    std::size_t begin, end;
  };
  std::string text_;
  int number_;
  std::vector<Word> words_;
};

// A number as the error messages write it.
std::string plain_number(double v);
// A finite decimal number within [lo, hi]; the default bounds suit any plain number.
double script_number(std::string_view word, double lo = -1e9, double hi = 1e9);
// A count: decimal digits only, at most `most`.
std::uint64_t parse_count(std::string_view word, std::uint64_t most = 10'000'000);
// `folder` / `relative` when it stays inside the folder: no root, no "..", and no
// link leading out.
std::filesystem::path inside_folder(const std::filesystem::path& folder, const std::string& relative);

// Follows a dotted path ("globals.songer_i_start.1") into the dump; nullptr when absent.
const nlohmann::json* find_path(const nlohmann::json& root, const std::string& path);
// Equality as `expect` sees it: numbers within 1e-6, arrays and objects element by element.
bool json_matches(const nlohmann::json& actual, const nlohmann::json& expected);
// An expected value: JSON nesting at most 64 levels.
nlohmann::json parse_value(const std::string& text);
// JSON as one line, any invalid UTF-8 replaced.
std::string to_text(const nlohmann::json& j);

}  // namespace murattal
