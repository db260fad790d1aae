// Font choice and per-character fallback: every character the shaper produces
// and every printable ASCII character finds a glyph in some loaded font.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/sdl/fonts.h"
#include "platform/sdl/sdl_libs.h"
#include "text/shaper.h"
#include "text/utf8.h"

namespace murattal {
namespace {

class FontsTest : public ::testing::Test {
 protected:
  SdlLibraries libs_;
  FontChoice choice_ = choose_fonts();
};

// Interface titles and the whole alphabet with hamza forms and lam-alef pairs,
// so the shaper's output covers isolated, initial, medial and final forms.
const char* const kSamples[] = {
    "كل القائمة",       "المفضلة",          "المنزلة",      "المشغل حديثا",
    "الاكثر تشغيلا",    "قائمتي",           "درجة الالوان", "الضبط",
    "عن التطبيق",       "التنزيلات والذاكرة", "جاري تنزيل الملفات",
    "يتم تنزيل الملفات لمرة واحدة فقط", "الغاء", "اختيار القارئ", "منذ 20 ثانية",
    "ابتثجحخدذرزسشصضطظعغفقكلمنهوي", "بابتبثبجبحبخبدبذبربزبسبشبصبضبطبظبعبغبفبقبكبلبمبنبهبوبي",
    "ءآأؤإئةى بءبآبأبؤبإبئبةبى", "لا لآ لأ لإ بلا بلآ بلأ بلإ",
};

TEST_F(FontsTest, ChosenArabicFontHoldsEveryPresentationForm) {
  ASSERT_FALSE(choice_.arabic.path.empty());
  EXPECT_FALSE(find_font_family(choice_.arabic.family, presentation_forms_b()).path.empty());
  ASSERT_FALSE(choice_.latin.path.empty());
  ASSERT_FALSE(choice_.number.path.empty());
}

TEST_F(FontsTest, EveryShapedAndAsciiCharacterHasAGlyph) {
  FontChain chain(choice_.text_chain(), 40, 1);
  ASSERT_TRUE(chain.ok());
  std::set<char32_t> wanted;
  for (char32_t c : presentation_forms_b()) wanted.insert(c);
  for (char32_t c = 0x20; c < 0x7F; ++c) wanted.insert(c);
  for (const char* s : kSamples)
    for (char32_t c : utf8_decode(utf8_support(s))) wanted.insert(c);
  for (char32_t c : wanted) {
    int face = chain.face_for(c);
    ASSERT_GE(face, 0) << "no font for U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_TRUE(TTF_GlyphIsProvided32(chain.face(face), c)) << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

TEST_F(FontsTest, EachScriptKeepsToOneDesign) {
  FontChain text(choice_.text_chain(), 40, 1);
  for (char32_t c : presentation_forms_b())
    EXPECT_EQ(text.face_path(text.face_for(c)), choice_.arabic.path) << "U+" << std::hex << static_cast<unsigned>(c);
  for (char32_t c : std::u32string(U"AZaz09!?.,"))
    EXPECT_EQ(text.face_path(text.face_for(c)), choice_.latin.path) << static_cast<char>(c);
  // Spaces between Arabic words come from the Arabic font, which sets the line box.
  EXPECT_EQ(text.face_for(U' '), 0);

  FontChain number(choice_.number_chain(), 40);
  for (char32_t c : std::u32string(U"0123456789:"))
    EXPECT_EQ(number.face_path(number.face_for(c)), choice_.number.path);
}

TEST_F(FontsTest, CharactersOutsideTheChainFallBackToAnyInstalledFont) {
  // Hebrew alef: neither Noto Naskh Arabic nor a Latin font is asked for it.
  FontChain chain(choice_.text_chain(), 40, 1);
  int face = chain.face_for(U'\u05D0');
  ASSERT_GE(face, 0);
  EXPECT_TRUE(TTF_GlyphIsProvided32(chain.face(face), U'\u05D0'));
  EXPECT_EQ(chain.face_for(U'\U0010FFFD'), -1);  // private use: nobody has it
}

}  // namespace
}  // namespace murattal
