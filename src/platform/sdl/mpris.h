// The media controls over the session bus (MPRIS 2, through sd-bus): owns
// org.mpris.MediaPlayer2.murattal at /org/mpris/MediaPlayer2. It has no thread:
// the window's loop waits on fd() with the other things it waits on and calls
// process() when the bus has something, so an idle player costs no wakeups.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/media_controls.h"

struct sd_bus;
struct sd_bus_slot;

namespace murattal {

class Mpris final : public MediaControls {
 public:
  static constexpr const char* kBusName = "org.mpris.MediaPlayer2.murattal";
  static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

  // Connects to the session bus and takes the name. Without a bus, or with the
  // name taken, it says so once in *error and stays off (every call does nothing).
  explicit Mpris(std::string* error = nullptr);
  ~Mpris() override;
  Mpris(const Mpris&) = delete;
  Mpris& operator=(const Mpris&) = delete;

  bool on() const { return bus_ != nullptr; }
  // The bus connection's descriptor to wait on for reading, -1 when off.
  int fd() const;
  // Handles everything the bus has; never waits.
  void process();

  void publish(const MediaStatus& status) override;
  void seeked(double seconds) override;
  std::vector<MediaRequest> take_requests() override;

  // The player's picture as a file:// URL, shown with every track.
  void set_art_url(std::string url) { art_url_ = std::move(url); }
  const std::string& art_url() const { return art_url_; }

  // For the bus's callbacks.
  const MediaStatus& status() const { return status_; }
  double position_now() const;  // the published position moved on by the time since
  void request(MediaRequest r) { requests_.push_back(r); }

 private:
  void flush();

  sd_bus* bus_ = nullptr;
  sd_bus_slot* root_slot_ = nullptr;
  sd_bus_slot* player_slot_ = nullptr;
  MediaStatus status_;
  std::chrono::steady_clock::time_point published_at_ = std::chrono::steady_clock::now();
  std::vector<MediaRequest> requests_;
  std::string art_url_;
};

// The track id of a song on the bus: /org/murattal/song/N.
std::string mpris_track_id(int song);

}  // namespace murattal
