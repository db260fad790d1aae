// Arabic shaping: turns a UTF-8 text into Arabic presentation forms in visual
// order, for a drawing layer that places glyphs left to right with no shaping.
// Pure logic, keeps no state between calls.
#pragma once

#include <string>
#include <string_view>

namespace murattal {

// The shaped text of any UTF-8 input; invalid bytes are read as U+FFFD (one per
// maximal bad subsequence, see utf8.h). No character of the input is lost: a
// carriage return or "#" in an Arabic text stays where it stands.
std::string utf8_support(std::string_view text);

// The same shaped text written into out, reusing its capacity: for callers that
// shape a text every frame.
void utf8_support(std::string_view text, std::string& out);

// Joining offset (0 isolated, 1 final, 2 initial, 3 medial) for a character whose
// previous and next neighbours, after substitution, are prev and next.
int scr_vaz(char32_t prev, char32_t next);

}  // namespace murattal
