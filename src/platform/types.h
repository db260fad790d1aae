// Small value types shared by the system's logic and the platform back ends.
// Pure data: no SDL here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <optional>

namespace murattal {

// The design canvas every position and hit box is given in.
inline constexpr int kCanvasWidth = 720;
inline constexpr int kCanvasHeight = 1280;
inline constexpr int kFrameRate = 60;

// The frames from this one to the first at or after `seconds` from now, frames
// lying 1/60 s apart: at least 1, erring a thousandth of a frame early so a time
// that lands on a frame never waits past it, and the largest long for a time
// beyond any count. NaN counts as now.
long frames_after(double seconds);

enum class OsType { windows, linux, macos, android, ios };

// Every desktop system counts as the desktop build (no advertising SDK to wait for).
constexpr bool is_desktop(OsType os) {
  return os == OsType::windows || os == OsType::linux || os == OsType::macos;
}
std::string_view os_name(OsType os);
std::optional<OsType> parse_os(std::string_view name);

// One entry of a zip archive as its directory declares it.
struct ArchiveEntry {
  std::string name;            // as stored, "/" between folders
  std::uint64_t size = 0;      // declared uncompressed size in bytes
  std::uint32_t crc = 0;       // declared CRC-32 of the uncompressed bytes
  std::uint32_t unix_mode = 0; // file type and permission bits, 0 when not recorded
};

struct Color {
  std::uint8_t r = 255, g = 255, b = 255;
  friend bool operator==(const Color&, const Color&) = default;
};
inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kRed{255, 0, 0};

// The primary touch as latched for one frame. A press and a release inside one
// frame are both seen (pressed and released true, held true for that frame).
struct TouchFrame {
  bool pressed = false;   // went down in this frame
  bool held = false;      // down at the end of this frame, or pressed in it
  bool released = false;  // went up in this frame
  float x = -1, y = -1;   // canvas position of the pointer
  float raw_y = -1;       // vertical device position in window pixels
  float wheel = 0;        // wheel travel in this frame, canvas units; positive moves a list down
};

}  // namespace murattal
