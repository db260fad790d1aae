/*
 * Decodes a chain of Ogg Vorbis links as one track, through libvorbisfile, which pulls its bytes
 * by callbacks from an OggSource. open() checks the stream, and the constructor lays the links out
 * in frames and in seconds, so that seek() and tell() can convert between the two although rates
 * differ. A seek() puts the library a little before the target and sets skip_to_; read() then
 * drops frames up to it. Once at_end_ is set, read() gives empty blocks and tell() the length,
 * until a seek() clears it.
 */
#include "platform/ogg_decoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace murattal {

// Where libvorbisfile reads from: a file, or bytes in memory.
class OggSource {
 public:
  virtual ~OggSource() = default;
  virtual std::size_t read(void* into, std::size_t bytes) = 0;
  virtual bool seek(long long offset, int whence) = 0;
  virtual long long tell() = 0;
};

struct OggDecoder::File {
  OggVorbis_File vf{};
  // Set after ov_open_callbacks() has succeeded, so ov_clear() never runs on a handle that was not
  // opened.
  bool open = false;
  ~File() {
    if (open) ov_clear(&vf);
  }
};

namespace {

// A seek lands this many frames early, then decodes up to its frame: on a link
// after the first, libvorbisfile's exact seek may land up to a packet late.
constexpr long long kSeekPreroll = 4096;

class FileSource : public OggSource {
 public:
  explicit FileSource(std::FILE* f) : f_(f) {}
  ~FileSource() override { std::fclose(f_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  std::size_t read(void* into, std::size_t bytes) override { return std::fread(into, 1, bytes, f_); }
  bool seek(long long offset, int whence) override { return fseeko(f_, offset, whence) == 0; }
  long long tell() override { return ftello(f_); }

 private:
  std::FILE* f_;
};

class MemorySource : public OggSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(void* into, std::size_t bytes) override {
    // seek() keeps at_ within the size, so the subtraction cannot wrap; at the end n is 0, which
    // libvorbisfile takes as end of data.
    const std::size_t n = std::min(bytes, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, n, static_cast<char*>(into));
    at_ += n;
    return n;
  }
  bool seek(long long offset, int whence) override {
    const long long size = static_cast<long long>(bytes_.size());
    const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(at_) : size;
    // Bounds are tested before adding. With 100 bytes and SEEK_END, -20 lands on 80, 0 on the end,
    // and 1 is refused with at_ unchanged.
    if (offset < -base || offset > size - base) return false;
    at_ = static_cast<std::size_t>(base + offset);
    return true;
  }
  long long tell() override { return static_cast<long long>(at_); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

OggSource& source_of(void* s) { return *static_cast<OggSource*>(s); }

constexpr ov_callbacks kCallbacks{
    [](void* into, std::size_t size, std::size_t count, void* s) {
      return size == 0 ? 0 : source_of(s).read(into, size * count) / size;
    },
    [](void* s, ogg_int64_t offset, int whence) { return source_of(s).seek(offset, whence) ? 0 : -1; },
    nullptr,  // the source closes itself
    [](void* s) { return static_cast<long>(source_of(s).tell()); },
};

}  // namespace

OggDecoder::OggDecoder(std::unique_ptr<OggSource> source, std::unique_ptr<File> vf)
    : source_(std::move(source)), vf_(std::move(vf)) {
  long long frame = 0;
  for (int i = 0; i < ov_streams(&vf_->vf); ++i) {
    const vorbis_info* vi = ov_info(&vf_->vf, i);
    // A link starts where the sums so far stand: after 441000 frames at 44100 Hz the next one
    // starts at frame 441000 and 10.0 s.
    links_.push_back({frame, length_, {static_cast<int>(vi->rate), vi->channels}});
    frame += std::max<long long>(ov_pcm_total(&vf_->vf, i), 0);
    length_ += std::max(ov_time_total(&vf_->vf, i), 0.0);
  }
}

OggDecoder::~OggDecoder() = default;

std::unique_ptr<OggDecoder> OggDecoder::open(std::unique_ptr<OggSource> source) {
  auto vf = std::make_unique<File>();
  // The library keeps this raw pointer; moving the unique_ptr later leaves the object where it is.
  // source_ is declared before vf_, so ov_clear() runs while the source still exists.
  if (ov_open_callbacks(source.get(), &vf->vf, nullptr, 0, kCallbacks) != 0) return nullptr;
  vf->open = true;
  // Only a seekable source knows its links and length; every link must say how it sounds.
  if (!ov_seekable(&vf->vf)) return nullptr;
  for (int link = 0; link < ov_streams(&vf->vf); ++link) {
    const vorbis_info* vi = ov_info(&vf->vf, link);
    if (!vi || vi->rate <= 0 || vi->channels <= 0) return nullptr;
  }
  // Opening a chained file leaves libvorbisfile reading from its second link.
  if (ov_pcm_seek(&vf->vf, 0) != 0) return nullptr;
  return std::unique_ptr<OggDecoder>(new OggDecoder(std::move(source), std::move(vf)));
}

std::unique_ptr<OggDecoder> OggDecoder::open_file(const std::filesystem::path& file) {
  std::error_code ec;
  // Also turns away directories and pipes, and the error code keeps a missing file from throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  return open(std::make_unique<FileSource>(f));
}

std::unique_ptr<OggDecoder> OggDecoder::open_memory(std::string_view bytes) {
  return open(std::make_unique<MemorySource>(bytes));
}

PcmBlock OggDecoder::read(int max_frames) {
  // A hole (a page lost in the middle) is skipped; any other error ends the track
  // there. Each hole or dropped block costs input, so the loop ends.
  while (!at_end_) {
    float** planes = nullptr;
    int link = 0;
    const long n = ov_read_float(&vf_->vf, &planes, max_frames, &link);
    if (n == OV_HOLE) continue;
    if (n <= 0 || link < 0 || link >= links()) {
      at_end_ = true;
      break;
    }
    // The library's position is already past the block, hence - n. With skip_to_ 10000, a block of
    // 1024 frames from 9500 loses 500 and keeps 524.
    const long long first = ov_pcm_tell(&vf_->vf) - n;
    const long drop = static_cast<long>(std::clamp<long long>(skip_to_ - first, 0, n));
    if (drop == n) continue;
    PcmBlock b{planes, static_cast<int>(n - drop), links_[link].format};
    if (drop > 0) {
      // Shifts copies of the plane pointers, not the library's own array; the samples stay where
      // they are.
      planes_.assign(planes, planes + b.format.channels);
      for (float*& p : planes_) p += drop;
      b.planes = planes_.data();
    }
    return b;
  }
  return {};
}

bool OggDecoder::seek(double seconds) {
  const double t = std::clamp(seconds, 0.0, length_);
  std::size_t i = links_.size();
  while (i > 1 && links_[i - 1].start > t) --i;
  const Link& link = links_[i - 1];
  const long long end = i < links_.size() ? links_[i].first_frame : ov_pcm_total(&vf_->vf, -1);
  // In a link from frame 441000 and 10.0 s at 22050 Hz, 12 s is frame 485100 and the library is
  // sent to 481004. For 10.1 s the preroll is cut short at the link's first frame.
  const long long frame = std::min(end, link.first_frame + std::llround((t - link.start) * link.format.rate));
  at_end_ = frame >= end && i == links_.size();
  if (at_end_) return true;
  skip_to_ = frame;
  at_end_ = ov_pcm_seek(&vf_->vf, std::max(link.first_frame, frame - kSeekPreroll)) != 0;
  return !at_end_;
}

double OggDecoder::time_at(long long frame) const {
  std::size_t i = links_.size();
  while (i > 1 && links_[i - 1].first_frame > frame) --i;
  const Link& link = links_[i - 1];
  return link.start + static_cast<double>(frame - link.first_frame) / link.format.rate;
}

double OggDecoder::tell() const {
  if (at_end_) return length_;
  // Right after a seek() the library may stand kSeekPreroll frames early, so skip_to_ gives the
  // target's time instead; it also covers a negative error from ov_pcm_tell().
  return std::min(time_at(std::max<long long>(ov_pcm_tell(&vf_->vf), skip_to_)), length_);
}

double ogg_vorbis_length(std::string_view bytes) {
  const auto d = OggDecoder::open_memory(bytes);
  return d ? d->length() : 0;
}

double ogg_vorbis_file_length(const std::filesystem::path& file) {
  const auto d = OggDecoder::open_file(file);
  return d ? d->length() : 0;
}

}  // namespace murattal
