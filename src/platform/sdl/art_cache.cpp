// The rasterised-art cache: "MURART1\n", width and height as 32-bit little-endian
// numbers, then the ARGB8888 rows without padding.

#include "platform/sdl/art_cache.h"

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace murattal {

namespace fs = std::filesystem;

namespace {

// Eight bytes without a terminating zero, so compare with memcmp. A change of layout needs other
// bytes here, or read() could accept old files whose length happens to fit.
constexpr char kMagic[8] = {'M', 'U', 'R', 'A', 'R', 'T', '1', '\n'};
// 16 bytes, with the width at 8 and the height at 12. A 100x50 image makes a file of 16 + 4 * 100
// * 50 = 20016 bytes, the length store() and read() check for.
constexpr std::size_t kHeader = sizeof kMagic + 8;
// Bounds the memory read_file() takes and keeps the length within the int that rasterise() casts
// it to.
constexpr std::uintmax_t kMaxSvgBytes = 16 << 20;
constexpr int kMaxSide = 16384;

// The whole of a regular file, or nothing.
bool read_file(const fs::path& path, std::uintmax_t limit, std::string& out) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > limit) return false;
  std::ifstream in(path, std::ios::binary);
  out.resize(static_cast<std::size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(size));
  // Catches a file that shrank or grew after its size was taken. An empty file passes, with out
  // empty.
  return static_cast<std::uintmax_t>(in.gcount()) == size && in.peek() == std::ifstream::traits_type::eof();
}

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // 64-bit FNV-1a, wrapping on overflow. The unsigned char matters: a sign-extended byte above 127
  // would change the hash, and with it the cache file's name.
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

void put32(std::string& out, std::uint32_t v) {
  // Lowest byte first whatever the host's order: 300 is written as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t get32(const std::string& in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
  return v;
}

}  // namespace

fs::path ArtCache::default_dir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // A relative or empty value is passed over and HOME is tried. An empty result turns the cache
  // off: load() then rasterises every time and store() returns false.
  if (xdg && *xdg == '/') return fs::path(xdg) / "murattal";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return fs::path(home) / ".cache" / "murattal";
  return {};
}

namespace {

// The rasteriser keeps the art's shape, so its image may be a pixel or two off the
// size asked: cut or padded with transparency at the right and bottom to that size,
// so the art is drawn at its own size, never resampled.
SDL_Surface* fit(SDL_Surface* s, int width, int height) {
  // Takes ownership of s: it comes back as it is, or is freed below even when the new surface
  // could not be made. Null passes through.
  if (!s || (s->w == width && s->h == height)) return s;
  SDL_Surface* fitted = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (fitted) {
    // Without blending, the blit copies alpha as it stands instead of mixing the art into the
    // transparent background.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_FillRect(fitted, nullptr, 0);
    SDL_BlitSurface(s, nullptr, fitted, nullptr);
  }
  SDL_FreeSurface(s);
  return fitted;
}

}  // namespace

fs::path ArtCache::file_for(const std::string& svg_bytes, int width, int height) const {
  if (dir_.empty()) return {};
  char name[64];
  // The name depends on content and size, not on the SVG's path, so an edited SVG gets a new file
  // and equal ones share theirs. prune() finds cache files by the .px ending.
  std::snprintf(name, sizeof name, "%016llx-%dx%d.px", static_cast<unsigned long long>(fnv1a(svg_bytes)), width,
                height);
  return dir_ / name;
}

SDL_Surface* ArtCache::rasterise(const std::string& svg_bytes, int width, int height) {
  // Reads svg_bytes in place, without a copy. Empty input gives a null rw, hence the checks below.
  SDL_RWops* rw = SDL_RWFromConstMem(svg_bytes.data(), static_cast<int>(svg_bytes.size()));
  SDL_Surface* drawn = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!drawn) return nullptr;
  SDL_Surface* argb = fit(SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0), width, height);
  SDL_FreeSurface(drawn);
  return argb;
}

SDL_Surface* ArtCache::load(const fs::path& svg, int width, int height, bool* rasterised) {
  if (rasterised) *rasterised = false;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  std::string bytes;
  if (!read_file(svg, kMaxSvgBytes, bytes)) return nullptr;
  const fs::path file = file_for(bytes, width, height);
  // A well-formed cache file may still hold another size than its name says, so what is read goes
  // through fit() too.
  if (!file.empty())
    if (SDL_Surface* cached = read(file)) return fit(cached, width, height);
  if (rasterised) *rasterised = true;
  SDL_Surface* argb = rasterise(bytes, width, height);
  // A failed write is ignored: the caller has its image, and the next load() just rasterises
  // again.
  if (argb && !file.empty()) write(file, argb);
  return argb;
}

bool ArtCache::store(const fs::path& svg, int width, int height) {
  if (dir_.empty() || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  std::string bytes;
  if (!read_file(svg, kMaxSvgBytes, bytes)) return false;
  const fs::path file = file_for(bytes, width, height);
  std::error_code ec;
  // A file of the right length is taken as stored (read() checks the rest when it
  // is used) and marked new, so pruning takes older sizes' files before it.
  if (fs::file_size(file, ec) == kHeader + std::uintmax_t{4} * width * height && !ec) {
    fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
    return true;
  }
  SDL_Surface* argb = rasterise(bytes, width, height);
  if (!argb) return false;
  const bool written = write(file, argb);
  SDL_FreeSurface(argb);
  return written;
}

SDL_Surface* ArtCache::read(const fs::path& file) const {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return nullptr;
  const std::uintmax_t size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  std::string header(kHeader, '\0');
  if (ec || !in.read(header.data(), kHeader) || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
    return nullptr;
  const std::uint32_t w = get32(header, sizeof kMagic), h = get32(header, sizeof kMagic + 4);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return nullptr;
  const std::size_t row = std::size_t{w} * 4;
  // Checked before the surface is made, so a damaged header cannot ask for more pixels than the
  // file holds.
  if (size != kHeader + row * h) return nullptr;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  // Straight into the surface, row by row unless its rows are unpadded.
  bool whole = true;
  if (static_cast<std::size_t>(s->pitch) == row) {
    whole = static_cast<bool>(in.read(static_cast<char*>(s->pixels), static_cast<std::streamsize>(row * h)));
  } else {
    for (std::uint32_t y = 0; y < h && whole; ++y)
      whole = static_cast<bool>(
          in.read(static_cast<char*>(s->pixels) + std::size_t{y} * s->pitch, static_cast<std::streamsize>(row)));
  }
  if (!whole) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool ArtCache::write(const fs::path& file, SDL_Surface* surface) const {
  std::error_code ec;
  // The error is not looked at, since the next line tests what counts: that the folder is there.
  fs::create_directories(dir_, ec);
  if (!fs::is_directory(dir_, ec)) return false;
  std::string data(kMagic, sizeof kMagic);
  put32(data, static_cast<std::uint32_t>(surface->w));
  put32(data, static_cast<std::uint32_t>(surface->h));
  // Pixels only: the padding a surface may have at the end of its rows is left out. The surface
  // must have 4 bytes per pixel, as rasterise() makes it.
  const std::size_t row = static_cast<std::size_t>(surface->w) * 4;
  for (int y = 0; y < surface->h; ++y)
    data.append(static_cast<const char*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch, row);
  // Written aside and renamed into place, so a reader never sees half a file; the
  // temporary name is this process's and this write's alone.
  static std::atomic<unsigned> writes{0};
  // In the same folder as the target, so the rename stays within one file system. The .tmp ending
  // keeps prune() from counting it.
  const fs::path temp = file.string() + "." + std::to_string(getpid()) + "-" + std::to_string(writes++) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out.good()) {
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  prune();
  return true;
}

void ArtCache::prune() const {
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  for (const auto& entry : fs::directory_iterator(dir_, ec))
    if (entry.path().extension() == ".px") files.emplace_back(entry.last_write_time(ec), entry.path());
  if (files.size() <= static_cast<std::size_t>(kMaxFiles)) return;
  // Oldest write time first. store() renews the time of a file it finds, while a load() from the
  // cache does not.
  std::sort(files.begin(), files.end());
  // With 70 files, i runs from 0 to 5 and the six oldest go.
  for (std::size_t i = 0; i + kMaxFiles < files.size(); ++i) fs::remove(files[i].second, ec);
}

ArtCacheWorker::ArtCacheWorker(fs::path cache_dir) : cache_(std::move(cache_dir)), thread_([this] { run(); }) {}

ArtCacheWorker::~ArtCacheWorker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock: otherwise the worker could test stop_, miss the notice and sleep on, and
    // join() would never return.
    stop_ = true;
    jobs_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

void ArtCacheWorker::fill(std::vector<Job> jobs) {
  {
    std::lock_guard lock(mutex_);
    // Only waiting images are replaced; the one in current_ is still finished.
    jobs_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
  }
  changed_.notify_all();
}

void ArtCacheWorker::claim(const Job& job) {
  std::unique_lock lock(mutex_);
  if (auto it = std::find(jobs_.begin(), jobs_.end(), job); it != jobs_.end()) jobs_.erase(it);
  // An empty current_ differs from every job, so this returns at once when the worker is idle or
  // on another image.
  changed_.wait(lock, [&] { return current_ != job; });
}

void ArtCacheWorker::wait_until_idle() {
  std::unique_lock lock(mutex_);
  // The last image leaves jobs_ before it is stored, so an empty list alone does not mean idle.
  changed_.wait(lock, [&] { return jobs_.empty() && !current_; });
}

void ArtCacheWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    // Taken off the list and made current under one lock, so claim() finds the image in one place
    // or the other.
    current_ = std::move(jobs_.front());
    jobs_.pop_front();
    const Job job = *current_;
    // Rasterising is slow; without the lock, fill() and claim() for other images need not wait for
    // it.
    lock.unlock();
    const bool stored = cache_.store(job.svg, job.width, job.height);
    // A cache folder that cannot be written would make every image fail the same way.
    const bool give_up = !stored && access(cache_.dir().c_str(), W_OK) != 0;
    lock.lock();
    current_.reset();
    // Also drops images that fill() put in during the store.
    if (give_up) jobs_.clear();
    // Claimers and idle waiters share this one condition, so all are woken to test their own.
    changed_.notify_all();
  }
}

}  // namespace murattal
