// Benchmark of utf8_support against GNU FriBidi on the application's fixed texts
// (sura names, group names, titles, elapsed-time words). Prints per-call times and
// the ratio measured in the same run; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "text/shaper.h"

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

std::string shape_ours(std::string_view text) { return murattal::utf8_support(text); }

#ifdef MURATTAL_HAVE_FRIBIDI
// UTF-8 in, joining, Arabic shaping and reordering to visual order, UTF-8 out:
// the same work as utf8_support, with caller buffers so FriBidi does not allocate.
std::string shape_fribidi(std::string_view text) {
  constexpr int kMax = 256;
  FriBidiChar logical[kMax], visual[kMax];
  FriBidiCharType types[kMax];
  FriBidiBracketType brackets[kMax];
  FriBidiLevel levels[kMax];
  FriBidiArabicProp props[kMax];
  char out[kMax * 4 + 1];
  if (text.size() >= kMax) return {};

  const FriBidiStrIndex len = fribidi_charset_to_unicode(
      FRIBIDI_CHAR_SET_UTF8, text.data(), static_cast<FriBidiStrIndex>(text.size()), logical);
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  FriBidiParType dir = FRIBIDI_PAR_RTL;
  fribidi_get_bidi_types(logical, len, types);
  fribidi_get_bracket_types(logical, len, types, brackets);
  if (!fribidi_get_par_embedding_levels_ex(types, brackets, len, &dir, levels)) return {};
  fribidi_get_joining_types(logical, len, props);
  fribidi_join_arabic(types, len, levels, props);
  std::copy(logical, logical + len, visual);
  fribidi_shape(flags, levels, len, props, visual);
  if (!fribidi_reorder_line(flags, types, len, 0, dir, levels, visual, nullptr)) return {};
  const FriBidiStrIndex bytes = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, visual, len, out);
  return std::string(out, static_cast<std::size_t>(bytes));
}
#endif

// Nanoseconds per call of shape over all texts, repeated reps times.
template <typename Fn>
double ns_per_call(Fn shape, const std::vector<std::string>& texts, int reps, std::size_t& sink) {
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

}  // namespace

int main() {
  const std::vector<std::string> texts = fixed_texts();
  constexpr int kRounds = 7;
  constexpr int kReps = 1000;
  std::size_t sink = 0;
  std::vector<double> ours, theirs, ratios;

  std::printf("shaping %zu fixed texts, %d calls each per round, %d rounds\n", texts.size(),
              kReps, kRounds);
  ns_per_call(shape_ours, texts, kReps / 4, sink);  // warm-up
#ifdef MURATTAL_HAVE_FRIBIDI
  ns_per_call(shape_fribidi, texts, kReps / 4, sink);
#endif
  for (int round = 0; round < kRounds; ++round) {
    const double a = ns_per_call(shape_ours, texts, kReps, sink);
    ours.push_back(a);
#ifdef MURATTAL_HAVE_FRIBIDI
    const double b = ns_per_call(shape_fribidi, texts, kReps, sink);
    theirs.push_back(b);
    ratios.push_back(b / a);
    std::printf("round %d: utf8_support %8.1f ns/call   fribidi %8.1f ns/call   ratio %.2f\n",
                round + 1, a, b, b / a);
#else
    std::printf("round %d: utf8_support %8.1f ns/call\n", round + 1, a);
#endif
  }
#ifdef MURATTAL_HAVE_FRIBIDI
  std::printf("median: utf8_support %.1f ns/call, fribidi %.1f ns/call, ratio fribidi/ours %.2f\n",
              median(ours), median(theirs), median(ratios));
#else
  std::printf("median: utf8_support %.1f ns/call (FriBidi not found, no ratio)\n", median(ours));
#endif
  std::printf("(checksum %zu)\n", sink);
  return 0;
}
