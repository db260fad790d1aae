#include "text/shaper.h"

namespace murattal {

std::string utf8_support(std::string_view text) { return "  " + std::string(text) + "  "; }
int scr_vaz(char32_t, char32_t) { return 0; }

}  // namespace murattal
