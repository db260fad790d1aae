// Real test recitations, made at test time: espeak-ng reads an Arabic text into a
// WAV, the samples are cut or padded with silence to an exact length, and oggenc
// encodes the result as OGG Vorbis, as the songs are shipped.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace murattal::test {

namespace recitation_detail {

inline std::string quoted(const std::filesystem::path& p) {
  std::string out = "'";
  for (const char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::uint32_t u32(const std::vector<char>& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

inline std::uint16_t u16(const std::vector<char>& b, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// Rewrites a 16-bit PCM WAV so that it lasts exactly `seconds`. False when the
// file is not such a WAV.
inline bool fit_wav(const std::filesystem::path& in, const std::filesystem::path& out, double seconds) {
  std::ifstream f(in, std::ios::binary);
  const std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return false;
  std::uint16_t channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::vector<char> pcm;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = u32(b, at + 4);
    const std::size_t body = at + 8;
    const std::size_t end = std::min(b.size(), body + size);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      channels = u16(b, body + 2);
      rate = u32(b, body + 4);
      bits = u16(b, body + 14);
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      pcm.assign(b.begin() + static_cast<long>(body), b.begin() + static_cast<long>(end));
    }
    at = body + size + (size & 1);
  }
  if (bits != 16 || channels == 0 || rate == 0) return false;
  const std::size_t frame = 2u * channels;
  pcm.resize(static_cast<std::size_t>(seconds * rate) * frame, 0);
  std::ofstream o(out, std::ios::binary);
  auto w32 = [&](std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto w16 = [&](std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  o.write("RIFF", 4);
  w32(static_cast<std::uint32_t>(36 + pcm.size()));
  o.write("WAVEfmt ", 8);
  w32(16);
  w16(1);
  w16(channels);
  w32(rate);
  w32(static_cast<std::uint32_t>(rate * frame));
  w16(static_cast<std::uint16_t>(frame));
  w16(16);
  o.write("data", 4);
  w32(static_cast<std::uint32_t>(pcm.size()));
  o.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
  return static_cast<bool>(o);
}

}  // namespace recitation_detail

// Writes `out` (an .ogg file): `text` read aloud, exactly `seconds` long. False
// when espeak-ng or oggenc is missing or fails.
inline bool make_recitation(const std::filesystem::path& out, const std::string& text, double seconds) {
  using recitation_detail::quoted;
  const std::filesystem::path txt = out.string() + ".txt";
  const std::filesystem::path spoken = out.string() + ".spoken.wav";
  const std::filesystem::path fitted = out.string() + ".wav";
  std::ofstream(txt) << text;
  const std::string speak = "espeak-ng -v ar -s 130 -f " + quoted(txt) + " -w " + quoted(spoken) + " 2>/dev/null";
  if (std::system(speak.c_str()) != 0) return false;
  if (!recitation_detail::fit_wav(spoken, fitted, seconds)) return false;
  const std::string encode = "oggenc -Q -o " + quoted(out) + " " + quoted(fitted) + " 2>/dev/null";
  const bool ok = std::system(encode.c_str()) == 0;
  std::error_code ec;
  for (const auto& f : {txt, spoken, fitted}) std::filesystem::remove(f, ec);
  return ok && std::filesystem::exists(out);
}

}  // namespace murattal::test
