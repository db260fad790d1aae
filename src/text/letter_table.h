// The shaper's letter data: every shaped character with its joining kind and
// glyph, the presentation forms taken as their own base, and the neighbours that
// do not join. Data only, shared by the shaper and the test's reference walk.
#pragma once

#include <cstdint>

namespace murattal::letters {

enum class Kind : std::uint8_t { none, dual, right, fixed };

struct Entry {
  char32_t code;
  Kind kind;
  char32_t glyph;  // the base form (offset 0), or the fixed glyph
};

// The letter table: every shaped input character with its base or fixed glyph.
constexpr Entry kLetterTable[] = {
    // Dual-joining letters: glyph = base + offset.
    {0x0628, Kind::dual, 0xFE8F},   // beh
    {0x062A, Kind::dual, 0xFE95},   // teh
    {0x062B, Kind::dual, 0xFE99},   // theh
    {0x067E, Kind::dual, 0xFB56},   // peh
    {0x062C, Kind::dual, 0xFE9D},   // jeem
    {0x0686, Kind::dual, 0xFB7A},   // tcheh
    {0x062D, Kind::dual, 0xFEA1},   // hah
    {0x062E, Kind::dual, 0xFEA5},   // khah
    {0x0633, Kind::dual, 0xFEB1},   // seen
    {0x0634, Kind::dual, 0xFEB5},   // sheen
    {0x0635, Kind::dual, 0xFEB9},   // sad
    {0x0636, Kind::dual, 0xFEBD},   // dad
    {0x0637, Kind::dual, 0xFEC1},   // tah
    {0x0638, Kind::dual, 0xFEC5},   // zah
    {0x0639, Kind::dual, 0xFEC9},   // ain
    {0x063A, Kind::dual, 0xFECD},   // ghain
    {0x0641, Kind::dual, 0xFED1},   // feh
    {0x0642, Kind::dual, 0xFED5},   // qaf
    {0x0643, Kind::dual, 0xFED9},   // kaf
    {0x06A9, Kind::dual, 0xFED9},   // keheh, drawn with the kaf forms
    {0x06AF, Kind::dual, 0xFB92},   // gaf
    {0x0644, Kind::dual, 0xFEDD},   // lam
    {0x0645, Kind::dual, 0xFEE1},   // meem
    {0x0646, Kind::dual, 0xFEE5},   // noon
    {0x0647, Kind::dual, 0xFEE9},   // heh
    {0x064A, Kind::dual, 0xFEF1},   // yeh
    {0x06CC, Kind::dual, 0xFBFC},   // farsi yeh
    {0x0626, Kind::dual, 0xFE89},   // yeh with hamza above
    {0x0649, Kind::dual, 0xFEEF},   // alef maksura (joined forms are the yeh forms)
    {0x0629, Kind::dual, 0xFE93},   // teh marbuta (joined forms are the teh forms)
    // Right-joining letters: only the isolated or final form.
    {0x0627, Kind::right, 0xFE8D},  // alef
    {0x0622, Kind::right, 0xFE81},  // alef with madda above
    {0x0623, Kind::right, 0xFE83},  // alef with hamza above
    {0x0624, Kind::right, 0xFE85},  // waw with hamza above
    {0x062F, Kind::right, 0xFEA9},  // dal
    {0x0630, Kind::right, 0xFEAB},  // thal
    {0x0631, Kind::right, 0xFEAD},  // reh
    {0x0632, Kind::right, 0xFEAF},  // zain
    {0x0648, Kind::right, 0xFEED},  // waw
    {0x0698, Kind::right, 0xFB8A},  // jeh
    {0xFBA4, Kind::right, 0xFBA4},  // heh with yeh above, isolated form
    {0xFE83, Kind::right, 0xFE83},  // alef with hamza above, isolated form
    {0xFE87, Kind::right, 0xFE87},  // alef with hamza below, isolated form
    // Fixed glyphs, whatever the neighbours.
    {0x0621, Kind::fixed, 0xFE80},  // hamza
    {0xFE70, Kind::fixed, 0xFE70},  // fathatan
    {0xFE72, Kind::fixed, 0xFE72},  // dammatan
    {0xFE74, Kind::fixed, 0xFE74},  // kasratan
    {0xFE76, Kind::fixed, 0xFE76},  // fatha
    {0xFE78, Kind::fixed, 0xFE78},  // damma
    {0xFE7A, Kind::fixed, 0xFE7A},  // kasra
    {0xFE7C, Kind::fixed, 0xFE7C},  // shadda
    {0xFE7E, Kind::fixed, 0xFE7E},  // sukun
};

// Presentation forms that arrive already formed: dual-joining with themselves
// as the base, so an offset moves them on through the block.
constexpr char32_t kSelfBasedForms[] = {
    0xFB96, 0xFB9A, 0xFBD3, 0xFE82, 0xFE84, 0xFE86, 0xFE8A, 0xFE8E, 0xFE8F, 0xFE90, 0xFE94,
    0xFE96, 0xFE9A, 0xFE9E, 0xFEA2, 0xFEA6, 0xFEAC, 0xFEAE, 0xFEB0, 0xFEB2, 0xFEB6, 0xFEBA,
    0xFEBE, 0xFEC2, 0xFEC6, 0xFECA, 0xFECE, 0xFED2, 0xFED6, 0xFEDA, 0xFEDB, 0xFEDC, 0xFEDE,
    0xFEDF, 0xFEE0, 0xFEE2, 0xFEE3, 0xFEE4, 0xFEE6, 0xFEEA, 0xFEEC, 0xFEEE, 0xFEEF, 0xFEF0,
    0xFEF2, 0xFEF5, 0xFEF6, 0xFEF7, 0xFEF8, 0xFEF9, 0xFEFA, 0xFEFB, 0xFEFC,
};

// Previous neighbours after which a letter does not join on its right side.
constexpr char32_t kNonJoiningPrev[] = {
    U'.',   U' ',   0x060C, 0x0621, 0x0622, 0x0623, 0x0624, 0x0627, 0x062F, 0x0630,
    0x0631, 0x0632, 0x0648, 0x0698, 0xFBA4, 0xFE83, 0xFE87, 0xFEF5, 0xFEF9,
};

// Next neighbours that do not join.
constexpr char32_t kNonJoiningNext[] = {U' ', U'.', 0x060C};

}  // namespace murattal::letters
