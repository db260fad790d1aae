// The Ogg length reader on any bytes: a finite length of zero or more seconds.
#include <cmath>

#include "fuzz.h"
#include "platform/ogg_decoder.h"

using namespace murattal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const double seconds = ogg_vorbis_length(fuzz::bytes(data, size));
  fuzz::check(std::isfinite(seconds) && seconds >= 0, "a finite, non-negative length");
  return 0;
}
