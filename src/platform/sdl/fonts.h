// Font files found through fontconfig, and chains of open fonts at one pixel
// size that find, character by character, a font that has a glyph for it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct _TTF_Font;

namespace murattal {

struct FontFile {
  std::string family;
  std::string path;
  int index = 0;  // face within a collection file
};

// The installed font of this family (regular upright) holding every character
// of must_cover; an empty path when there is none.
FontFile find_font_family(std::string_view family, std::u32string_view must_cover = {});

// Any installed scalable font with a glyph for c; an empty path when none has.
FontFile find_font_for_char(char32_t c);

// The characters the system's shaped texts are made of: Arabic Presentation
// Forms-B, U+FE70..U+FEFC without the unassigned U+FE75.
std::u32string presentation_forms_b();

// The fonts the back end draws with, chosen once from what is installed.
struct FontChoice {
  FontFile arabic;   // holds every presentation form; also the dialog's font
  FontFile latin;    // letters, digits and punctuation around the Arabic
  FontFile number;   // the digits font
  std::vector<FontFile> text_chain() const;    // arabic, then latin (face 1)
  std::vector<FontFile> number_chain() const;  // number, then arabic
  std::vector<std::string> describe() const;   // "role: family (path)" lines
};
FontChoice choose_fonts();

// Fonts opened at one pixel size. The first font sets the line box; the others
// are tried in order, then any installed font fontconfig offers for the character.
// Letters and signs of the Latin, Greek and Cyrillic blocks (not the space) try
// the font at latin_face first, so Latin words do not mix two designs.
class FontChain {
 public:
  FontChain(const std::vector<FontFile>& preferred, int pixel_size, int latin_face = -1);
  ~FontChain();
  FontChain(const FontChain&) = delete;
  FontChain& operator=(const FontChain&) = delete;

  bool ok() const { return !faces_.empty(); }
  int pixel_size() const { return pixel_size_; }
  // The face that draws c, -1 when no installed font has it.
  int face_for(char32_t c);
  _TTF_Font* face(int i) const { return faces_[i].font; }
  int face_ascent(int i) const { return faces_[i].ascent; }
  const std::string& face_path(int i) const { return faces_[i].path; }
  // The line box, from the first font: ascent above the baseline and full height.
  int line_ascent() const { return faces_.empty() ? 0 : faces_[0].ascent; }
  int line_height() const { return line_height_; }

 private:
  struct Face {
    _TTF_Font* font;
    int ascent;
    std::string path;
    int index;
  };
  bool open(const FontFile& file);

  int pixel_size_;
  int latin_face_;
  int line_height_ = 0;
  std::vector<Face> faces_;
  std::unordered_map<char32_t, int> chosen_;
};

}  // namespace murattal
