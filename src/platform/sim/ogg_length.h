// Length of an Ogg Vorbis file read from its container: the last page's granule
// position over the stream's sample rate. Used by the simulated audio, which
// decodes nothing. Works from bytes so it can be tested without files.
#pragma once

#include <filesystem>
#include <string_view>

namespace murattal {

// Seconds of audio, 0 when the bytes are not an Ogg Vorbis stream.
double ogg_vorbis_length(std::string_view bytes);
double ogg_vorbis_file_length(const std::filesystem::path& file);

}  // namespace murattal
