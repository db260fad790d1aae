/*
 * Carries the player's state out to the platform's media controls and their requests back in.
 * Window requests are acted on at once, while the others wait in player_ until the next
 * take_requests clears it. publish remembers the last status and its time, so that it can tell a
 * real change or a jump from ordinary playing.
 */
#include "app/media_bridge.h"

#include <algorithm>
#include <cmath>

#include "catalogue/catalogue.h"

namespace murattal {

namespace {

// A position further than this from where playing would have brought it jumped.
constexpr double kJumpSeconds = 0.5;

}  // namespace

MediaStatus media_status(const Globals& g, const MainApp* m, double position) {
  MediaStatus s;
  if (m == nullptr || m->state != Screen::songShow) return s;
  const std::string title = sura_name_text(g, m->selected_song_i);
  if (title.empty()) return s;
  s.playback = m->pause != 0 ? MediaStatus::Playback::paused : MediaStatus::Playback::playing;
  s.song = m->selected_song_i;
  s.title = title;
  s.artist = group_name_text(g, m->selected_song_i);
  // The length is -1 until it has been read, and is shown as 0 until then.
  s.length = std::max(0.0, m->length);
  s.position = std::max(0.0, position);
  s.rate = m->playback.speed;
  s.volume = m->playback.volume;
  s.loop_track = m->audio_repeat != 0;
  return s;
}

void MediaBridge::take_requests(Platform& p) {
  player_.clear();
  for (const MediaRequest& r : p.media_controls().take_requests()) {
    if (r.action == MediaAction::raise)
      p.raise_window();
    else if (r.action == MediaAction::quit)
      p.close_window();
    else
      player_.push_back(r);
  }
}

void MediaBridge::publish(Platform& p, const Globals& g, const MainApp* m, double position) {
  const double now = p.now();
  const MediaStatus s = media_status(g, m, position);
  MediaControls& media = p.media_controls();
  const bool playing = published_.playback == MediaStatus::Playback::playing;
  // Published at 10 s with rate 1, two seconds later 12 is expected: 12.3 stays silent, 13 is
  // reported as a seek.
  const double expected = published_.position + (playing ? (now - published_at_) * published_.rate : 0);
  // Only a change of what is shown is published; the position moving on is not.
  MediaStatus moved_on = s;
  moved_on.position = published_.position;
  if (!(moved_on == published_))
    media.publish(s);
  else if (s.song >= 0 && std::abs(s.position - expected) > kJumpSeconds)
    media.seeked(s.position);
  // Stored even when nothing was sent, so small drifts between calls do not add up to a false
  // jump.
  published_ = s;
  published_at_ = now;
}

}  // namespace murattal
