// Benchmark of utf8_support against GNU FriBidi doing the same work: UTF-8 in,
// Arabic joining, presentation forms (no ligatures), a plain reversal to visual
// order, UTF-8 out. Two sets: the application's fixed texts (sura names, group
// names, titles, elapsed-time words) and long mixed lines. Asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "text/shaper.h"
#include "text/utf8.h"

#if __has_include(<fribidi.h>)
#include <fribidi.h>
#define MURATTAL_HAVE_FRIBIDI 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> fixed_texts() {
  std::vector<std::string> texts;
  for (int i = 1; i <= 114; ++i) {
    char stem[8];
    std::snprintf(stem, sizeof stem, "%03d", i);
    texts.emplace_back(murattal::get_sura_name(stem));
  }
  for (const char* t : {
           // group names
           "مجموعة السور الاولى", "مجموعة السور الثانية", "مجموعة السور الثالثة",
           // interface titles
           "كل القائمة", "المفضلة", "المنزلة", "المشغل حديثا", "الاكثر تشغيلا", "قائمتي",
           "درجة الالوان", "الضبط", "عن التطبيق", "التنزيلات والذاكرة", "جاري تنزيل الملفات",
           "يتم تنزيل الملفات لمرة واحدة فقط", "الغاء", "اختيار القارئ", "مسح قوائم التشغيل",
           "اختر قائمة تشغيل", "مسح الملفات المنزلة", "تنزيل السور", "اختيار الجزء للتنزيل",
           "اختيار القارئ للحذف", "اختيار قائمة تشغيل ....", "كل قوائم التشغيل", "تطبيق",
           "من تصميم وبرمجة فيلوران", "للاتصال بنا عبر فيس بوك",
           // elapsed-time words
           "الان", "ثواني مضت", "دقائق مضت", "ساعات مضت", "ايام مضت"}) {
    texts.emplace_back(t);
  }
  return texts;
}

// Lines of 200 to 2000 characters: Arabic words (a mark now and then) mixed with
// runs of digits and Latin words, from a fixed seed so every run times the same text.
std::vector<std::string> long_lines() {
  std::mt19937 rng(20240601);
  const std::u32string letters =
      U"\u0621\u0622\u0623\u0624\u0626\u0627\u0628\u0629\u062A\u062B\u062C\u062D\u062E\u062F"
      U"\u0630\u0631\u0632\u0633\u0634\u0635\u0636\u0637\u0638\u0639\u063A\u0641\u0642\u0643"
      U"\u0644\u0645\u0646\u0647\u0648\u0649\u064A";
  const char* latin[] = {"Surah", "No", "mp3", "Al", "Fatiha", "track", "v2"};
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  std::vector<std::string> lines;
  for (int k = 0; k < 40; ++k) {
    const std::size_t target = 200 + below(1801);
    std::u32string line;
    while (line.size() < target) {
      if (!line.empty()) line += U' ';
      const std::size_t kind = below(10);
      if (kind == 0) {
        for (std::size_t d = 1 + below(4); d > 0; --d) line += static_cast<char32_t>(U'0' + below(10));
      } else if (kind == 1) {
        const char* w = latin[below(std::size(latin))];
        line.append(w, w + std::char_traits<char>::length(w));
      } else {
        for (std::size_t n = 2 + below(6); n > 0; --n) {
          line += letters[below(letters.size())];
          if (below(12) == 0) line += static_cast<char32_t>(0x064E + below(4));
        }
      }
    }
    lines.push_back(murattal::utf8_encode(line));
  }
  return lines;
}

#ifdef MURATTAL_HAVE_FRIBIDI
// FriBidi's joining and shaping with a plain reversal, into buffers made once so
// that FriBidi does not allocate. The whole line is one right-to-left level and
// its bidi types are a constant, so no bidi resolution is done.
class FribidiShaper {
 public:
  explicit FribidiShaper(std::size_t max_bytes)
      : chars_(max_bytes + 1), types_(max_bytes + 1, FRIBIDI_TYPE_AL), levels_(max_bytes + 1, 1),
        props_(max_bytes + 1), out_(4 * max_bytes + 1) {}

  // The result lives in the shaper's own buffer until the next call.
  std::string_view operator()(std::string_view text) {
    FriBidiChar* const s = chars_.data();
    const FriBidiStrIndex len = fribidi_charset_to_unicode(
        FRIBIDI_CHAR_SET_UTF8, text.data(), static_cast<FriBidiStrIndex>(text.size()), s);
    fribidi_get_joining_types(s, len, props_.data());
    fribidi_join_arabic(types_.data(), len, levels_.data(), props_.data());
    fribidi_shape_arabic(FRIBIDI_FLAG_SHAPE_ARAB_PRES, levels_.data(), len, props_.data(), s);
    std::reverse(s, s + len);
    const FriBidiStrIndex bytes =
        fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, s, len, out_.data());
    return {out_.data(), static_cast<std::size_t>(bytes)};
  }

 private:
  std::vector<FriBidiChar> chars_;
  std::vector<FriBidiCharType> types_;
  std::vector<FriBidiLevel> levels_;
  std::vector<FriBidiArabicProp> props_;
  std::vector<char> out_;
};
#endif

// utf8_support into one string reused for every call, as FriBidi reuses its buffers.
class OursShaper {
 public:
  std::string_view operator()(std::string_view text) {
    murattal::utf8_support(text, out_);
    return out_;
  }

 private:
  std::string out_;
};

// Nanoseconds per text of shape over all texts, repeated reps times.
template <typename Fn>
double ns_per_text(Fn&& shape, const std::vector<std::string>& texts, int reps, std::size_t& sink) {
  const auto start = Clock::now();
  for (int r = 0; r < reps; ++r) {
    for (const std::string& t : texts) sink += shape(t).size();
  }
  const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
  return spent.count() / (static_cast<double>(reps) * static_cast<double>(texts.size()));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::size_t max_bytes_of(const std::vector<std::string>& texts) {
  std::size_t max_bytes = 0;
  for (const std::string& t : texts) max_bytes = std::max(max_bytes, t.size());
  return max_bytes;
}

void run_set(const char* name, const std::vector<std::string>& texts, int reps, std::size_t& sink) {
  constexpr int kRounds = 11;
  std::size_t chars = 0;
  for (const std::string& t : texts) chars += murattal::utf8_decode(t).size();
  OursShaper ours;
  auto returning = [](std::string_view t) { return murattal::utf8_support(t); };
#ifdef MURATTAL_HAVE_FRIBIDI
  FribidiShaper fribidi(max_bytes_of(texts));
  std::vector<double> a, b, ratios, fresh;
  ns_per_text(ours, texts, reps / 4, sink);  // warm-up
  ns_per_text(fribidi, texts, reps / 4, sink);
  for (int round = 0; round < kRounds; ++round) {
    // Alternate which side goes first, so neither always runs on a warmer machine.
    double x, y;
    if (round % 2 == 0) {
      x = ns_per_text(ours, texts, reps, sink);
      y = ns_per_text(fribidi, texts, reps, sink);
    } else {
      y = ns_per_text(fribidi, texts, reps, sink);
      x = ns_per_text(ours, texts, reps, sink);
    }
    a.push_back(x);
    b.push_back(y);
    ratios.push_back(x / y);
    fresh.push_back(ns_per_text(returning, texts, reps, sink));
  }
  const double ratio = median(ratios);
  std::printf("bench %s ours=%.1f ref=%.1f ratio=%.3f  (ns per text, %zu texts of %.0f chars "
              "on average, both writing into buffers reused from call to call, no allocation; "
              "ours is %.2fx faster than fribidi join+shape+reverse)\n",
              name, median(a), median(b), ratio, texts.size(),
              static_cast<double>(chars) / static_cast<double>(texts.size()), 1.0 / ratio);
  std::printf("  (the returning form, a new std::string per call: %.1f ns per text)\n", median(fresh));
#else
  std::vector<double> a;
  for (int round = 0; round < kRounds; ++round) a.push_back(ns_per_text(ours, texts, reps, sink));
  std::printf("bench %s ours=%.1f ref=none ratio=none  (FriBidi not found)\n", name, median(a));
#endif
}

// One side alone over one set, each text shaped reps times, for counting
// instructions (callgrind): "none" builds the texts and shapes nothing, so its
// count is the part to subtract.
int run_only(std::string_view side, std::string_view set, int reps, std::size_t& sink) {
  if (set != "fixed" && set != "long") side = "?";
  const std::vector<std::string> texts = set == "fixed" ? fixed_texts() : long_lines();
  {
    if (side == "ours") {
      ns_per_text(OursShaper{}, texts, reps, sink);
    } else if (side == "returning") {
      ns_per_text([](std::string_view t) { return murattal::utf8_support(t); }, texts, reps, sink);
#ifdef MURATTAL_HAVE_FRIBIDI
    } else if (side == "ref") {
      ns_per_text(FribidiShaper(max_bytes_of(texts)), texts, reps, sink);
#endif
    } else if (side != "none") {
      std::fprintf(stderr, "usage: shaping_bench [--only=ours|returning|ref|none fixed|long REPS]\n");
      return 2;
    }
  }
  std::printf("(checksum %zu)\n", sink);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t sink = 0;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg.starts_with("--only=")) {
      const std::string_view set = k + 1 < argc ? argv[k + 1] : "";
      const int reps = k + 2 < argc ? std::atoi(argv[k + 2]) : 1;
      return run_only(arg.substr(7), set, reps, sink);
    }
  }
  run_set("shaping_fixed_texts", fixed_texts(), 1000, sink);
  run_set("shaping_long_lines", long_lines(), 40, sink);
  std::printf("(checksum %zu)\n", sink);
  return 0;
}
