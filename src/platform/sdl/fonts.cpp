// fontconfig look-ups and the per-character font fallback of the glyph atlas.

#include "platform/sdl/fonts.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <strings.h>

namespace murattal {

namespace {

// The strings belong to the pattern, so they are copied before the caller destroys it. A missing
// property keeps its default, and a missing file leaves the path empty, which callers take as no
// font.
FontFile file_of(FcPattern* font) {
  FontFile f;
  FcChar8* s = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &s) == FcResultMatch) f.family = reinterpret_cast<char*>(s);
  if (FcPatternGetString(font, FC_FILE, 0, &s) == FcResultMatch) f.path = reinterpret_cast<char*>(s);
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
  return f;
}

// A font that lists no characters passes only when none are asked for.
bool covers(FcPattern* font, std::u32string_view chars) {
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch) return chars.empty();
  for (char32_t c : chars)
    if (!FcCharSetHasChar(set, c)) return false;
  return true;
}

bool scalable(FcPattern* font) {
  FcBool b = FcFalse;
  return FcPatternGetBool(font, FC_SCALABLE, 0, &b) == FcResultMatch && b;
}

// A font may carry several family names, so each is tried until the index runs out. Sizes are
// compared first because strncasecmp over the asked length alone would take "Noto Sans Arabic" for
// "Noto Sans".
bool same_family(FcPattern* font, std::string_view family) {
  for (int i = 0;; ++i) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, i, &s) != FcResultMatch) return false;
    const char* name = reinterpret_cast<const char*>(s);
    if (std::string_view(name).size() == family.size() &&
        strncasecmp(name, family.data(), family.size()) == 0)
      return true;
  }
}

}  // namespace

FontFile find_font_family(std::string_view family, std::u32string_view must_cover) {
  FcPattern* pat = FcPatternCreate();
  // A string_view need not end in a null, which fontconfig's C strings need.
  std::string name(family);
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(pat, FC_WIDTH, FC_WIDTH_NORMAL);
  // Both substitutions must come before the match: they apply the user's configuration and fill in
  // the properties left unset.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  FontFile found;
  // fontconfig always answers with its nearest font; keep it only when it is the family asked for.
  if (match && same_family(match, family) && scalable(match) && covers(match, must_cover)) {
    found = file_of(match);
    // The match may list another of its names first; the result carries the one asked for.
    found.family = name;
  }
  if (match) FcPatternDestroy(match);
  return found;
}

FontFile find_font_for_char(char32_t c) {
  FcPattern* pat = FcPatternCreate();
  FcCharSet* set = FcCharSetCreate();
  FcCharSetAddChar(set, c);
  FcPatternAddCharSet(pat, FC_CHARSET, set);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  // Sorted nearest first and untrimmed. The character set in the pattern only steers the order, so
  // the loop still checks each font for the character.
  FcFontSet* fonts = FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
  FontFile found;
  std::u32string want(1, c);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* f = fonts->fonts[i];
    if (scalable(f) && covers(f, want)) {
      found = file_of(f);
      break;
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcCharSetDestroy(set);
  FcPatternDestroy(pat);
  return found;
}

std::u32string presentation_forms_b() {
  std::u32string s;
  // 141 code points less one: 140 characters.
  for (char32_t c = 0xFE70; c <= 0xFEFC; ++c)
    if (c != 0xFE75) s.push_back(c);
  return s;
}

// The order matters to callers that pass a latin_face: it is an index into this list.
std::vector<FontFile> FontChoice::text_chain() const { return {arabic, latin}; }
std::vector<FontFile> FontChoice::number_chain() const { return {number, arabic}; }

std::vector<std::string> FontChoice::describe() const {
  std::vector<std::string> lines;
  auto add = [&](const char* role, const FontFile& f) {
    lines.push_back(std::string(role) + ": " + (f.path.empty() ? "none" : f.family + " (" + f.path + ")"));
  };
  add("text", arabic);
  add("latin", latin);
  add("number", number);
  return lines;
}

FontChoice choose_fonts() {
  auto first_of = [](std::initializer_list<std::string_view> families, std::u32string_view cover) {
    for (auto family : families) {
      FontFile f = find_font_family(family, cover);
      if (!f.path.empty()) return f;
    }
    return FontFile{};
  };
  // Some Arabic fonts (Noto Kufi Arabic, for one) lack the presentation forms
  // the shaped texts are made of, so a font must hold them all to be chosen.
  const std::u32string forms = presentation_forms_b();
  FontChoice c;
  c.arabic = first_of({"Noto Naskh Arabic", "Noto Sans Arabic", "DejaVu Sans"}, forms);
  // Without a listed family, a font with this one form is taken; FontChain looks up any character
  // it lacks on its own.
  if (c.arabic.path.empty()) c.arabic = find_font_for_char(0xFEDF);
  const std::u32string latin = U"AZaz09.,:!?";
  c.latin = first_of({"DejaVu Sans", "Noto Sans", "Liberation Sans"}, latin);
  if (c.latin.path.empty()) c.latin = find_font_for_char(U'A');
  c.number = first_of({"DejaVu Sans", "Noto Sans", "Liberation Sans"}, U"0123456789:");
  // Digits then come from the Latin font, whose required characters include only 0 and 9.
  if (c.number.path.empty()) c.number = c.latin;
  return c;
}

FontChain::FontChain(const std::vector<FontFile>& preferred, int pixel_size, int latin_face)
    : pixel_size_(pixel_size), latin_face_(-1) {
  for (std::size_t i = 0; i < preferred.size(); ++i) {
    if (preferred[i].path.empty() || !open(preferred[i])) continue;
    // latin_face counts in preferred, latin_face_ in faces_, and skipped fonts shift the two: if
    // the first font does not open, latin_face 1 becomes face 0.
    if (static_cast<int>(i) == latin_face) latin_face_ = static_cast<int>(faces_.size()) - 1;
  }
  if (!faces_.empty()) line_height_ = TTF_FontHeight(faces_[0].font);
}

FontChain::~FontChain() {
  for (Face& f : faces_) TTF_CloseFont(f.font);
}

// Also true when the same file and index are already open, in which case no face is added and
// callers cannot assume the last face is this one.
bool FontChain::open(const FontFile& file) {
  for (const Face& f : faces_)
    if (f.path == file.path && f.index == file.index) return true;
  TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), pixel_size_, file.index);
  if (!font) {
    std::fprintf(stderr, "murattal: cannot open font %s: %s\n", file.path.c_str(), TTF_GetError());
    return false;
  }
  // Glyphs are drawn one by one in the order given: no shaping, no reordering.
  TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
  TTF_SetFontScriptName(font, "Zyyy");
  faces_.push_back({font, TTF_FontAscent(font), file.path, file.index});
  return true;
}

// Order of choice: the remembered answer, the Latin face, the open faces in order, then a
// fontconfig search. A font found by that search stays open at the end of faces_, so later
// characters can use it too.
int FontChain::face_for(char32_t c) {
  auto it = chosen_.find(c);
  if (it != chosen_.end()) return it->second;
  int chosen = -1;
  // Above the space and below the Hebrew block, which starts at U+0590.
  if (latin_face_ >= 0 && c > 0x20 && c < 0x0590 && TTF_GlyphIsProvided32(faces_[latin_face_].font, c))
    chosen = latin_face_;
  for (std::size_t i = 0; i < faces_.size() && chosen < 0; ++i)
    if (TTF_GlyphIsProvided32(faces_[i].font, c)) chosen = static_cast<int>(i);
  if (chosen < 0 && !faces_.empty()) {
    FontFile extra = find_font_for_char(c);
    if (!extra.path.empty() && open(extra)) {
      // The font may have been open already, so it is found by path and index. The glyph is
      // checked again because SDL_ttf, not fontconfig, has to draw it.
      for (std::size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].path == extra.path && faces_[i].index == extra.index &&
            TTF_GlyphIsProvided32(faces_[i].font, c))
          chosen = static_cast<int>(i);
    }
  }
  // A failure is remembered as -1 too, so a character no font has costs one search, not one per
  // use.
  chosen_[c] = chosen;
  return chosen;
}

}  // namespace murattal
