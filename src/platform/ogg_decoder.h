// Ogg Vorbis decoding over libvorbisfile, for the window's audio path and the
// twin's track lengths. A chained file (recordings joined end to end) is one
// track whose links may differ in rate and channels. Streams from its source:
// nothing is decoded whole. No SDL here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace murattal {

class OggSource;  // where the bytes come from: a file or memory

struct PcmFormat {
  int rate = 0;
  int channels = 0;
  bool operator==(const PcmFormat&) const = default;
};

// Frames just decoded, one plane per channel; valid until the next call on the decoder.
struct PcmBlock {
  float** planes = nullptr;
  int frames = 0;  // 0 at the end of the track, or where its data stops making sense
  PcmFormat format;
};

class OggDecoder {
 public:
  // Null when the source is not Ogg Vorbis (or cannot be read).
  static std::unique_ptr<OggDecoder> open_file(const std::filesystem::path& file);
  // Reads from bytes that must outlive the decoder.
  static std::unique_ptr<OggDecoder> open_memory(std::string_view bytes);
  ~OggDecoder();
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;

  // Seconds of all links together.
  double length() const { return length_; }
  int links() const { return static_cast<int>(links_.size()); }
  PcmFormat format(int link) const { return links_[link].format; }
  // Up to max_frames frames from the current link; the next block starts a new
  // link where one ends.
  PcmBlock read(int max_frames);
  // To the frame nearest `seconds`, within [0, length]; false when the source
  // cannot seek there (the decoder then stands at the end).
  bool seek(double seconds);
  // The recording's own time of the next frame read, in seconds.
  double tell() const;

 private:
  struct File;
  OggDecoder(std::unique_ptr<OggSource> source, std::unique_ptr<File> vf);
  static std::unique_ptr<OggDecoder> open(std::unique_ptr<OggSource> source);

  // Where each link starts, in frames counted over all links (as libvorbisfile
  // counts them) and in seconds.
  struct Link {
    long long first_frame;
    double start;
    PcmFormat format;
  };
  double time_at(long long frame) const;

  std::unique_ptr<OggSource> source_;
  std::unique_ptr<File> vf_;
  std::vector<Link> links_;
  double length_ = 0;
  long long skip_to_ = 0;  // frames before this one, decoded after a seek, are dropped
  std::vector<float*> planes_;
  bool at_end_ = false;
};

// Seconds of audio in all links, 0 when the bytes or the file are not Ogg Vorbis.
double ogg_vorbis_length(std::string_view bytes);
double ogg_vorbis_file_length(const std::filesystem::path& file);

}  // namespace murattal
