#include "platform/sim/ogg_length.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace murattal {

namespace {

constexpr std::string_view kCapture = "OggS";
constexpr std::size_t kPageHeader = 27;  // fixed part of an Ogg page header

std::uint64_t little_endian(std::string_view bytes, std::size_t at, int size) {
  std::uint64_t v = 0;
  for (int k = size - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
  return v;
}

}  // namespace

double ogg_vorbis_length(std::string_view bytes) {
  // The first page carries the Vorbis identification header right after its
  // segment table: packet type 1, "vorbis", version (4 bytes), channels, rate.
  if (bytes.size() < kPageHeader || bytes.substr(0, 4) != kCapture) return 0;
  const std::size_t segments = static_cast<unsigned char>(bytes[26]);
  const std::size_t packet = kPageHeader + segments;
  if (bytes.size() < packet + 16 || bytes.substr(packet, 7) != "\x01vorbis") return 0;
  const std::uint64_t rate = little_endian(bytes, packet + 12, 4);
  if (rate == 0) return 0;

  // The last page's granule position is the stream's sample count.
  std::uint64_t samples = 0;
  for (std::size_t at = bytes.rfind(kCapture); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : bytes.rfind(kCapture, at - 1)) {
    if (at + kPageHeader > bytes.size()) continue;
    const std::uint64_t granule = little_endian(bytes, at + 6, 8);
    if (granule != ~std::uint64_t{0}) {
      samples = granule;
      break;
    }
  }
  return static_cast<double>(samples) / static_cast<double>(rate);
}

double ogg_vorbis_file_length(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ogg_vorbis_length(bytes);
}

}  // namespace murattal
