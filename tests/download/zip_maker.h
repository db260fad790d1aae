// Test archives: zip files written with libzip, entry names and types as given
// (unsafe ones included), stored uncompressed so a test can damage an entry's bytes.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace murattal::test {

struct ZipItem {
  std::string name;
  std::string bytes;
  unsigned mode = S_IFREG | 0644;  // S_IFLNK with the link's target as bytes makes a link
};

// Writes the archive to `file` and returns its bytes.
inline std::string make_zip(const std::filesystem::path& file, const std::vector<ZipItem>& items) {
  int error = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (za == nullptr) return {};
  for (const ZipItem& it : items) {
    zip_source_t* src = zip_source_buffer(za, it.bytes.data(), it.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(za, it.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(src);
      continue;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(za, i, ZIP_CM_STORE, 0);
    zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(it.mode) << 16);
  }
  zip_close(za);
  return slurp(file);
}

// The bytes of a song-like file: recognisable and different per seed.
inline std::string song_bytes(int seed, std::size_t size = 5000) {
  std::string s(size, '\0');
  for (std::size_t k = 0; k < size; ++k) s[k] = static_cast<char>((k * 31 + static_cast<std::size_t>(seed) * 7) % 251);
  return s;
}

// Flips one byte in the middle of the first occurrence of `bytes` in `archive`.
inline std::string damage(std::string archive, const std::string& bytes) {
  const std::size_t at = archive.find(bytes);
  if (at != std::string::npos) archive[at + bytes.size() / 2] ^= 0x5A;
  return archive;
}

}  // namespace murattal::test
