// The MPRIS 2 object: two interfaces in sd-bus vtables, their getters reading the
// published status, their methods and setters queueing requests for the frame
// thread, and PropertiesChanged for exactly the properties a publish changed.
#include "platform/sdl/mpris.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace murattal {

namespace {

constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// The path MPRIS reserves for saying that there is no current track.
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// Both served to clients as properties and enforced by the Rate setter, whose error text spells
// out the same limits.
constexpr double kMinimumRate = 0.5, kMaximumRate = 2;

// The userdata is the pointer the constructor registers with both vtables, so the object must stay
// at its address while the slots live.
Mpris& self(void* userdata) { return *static_cast<Mpris*>(userdata); }
// Song 0 is a real track; only negative numbers mean none.
bool has_track(const MediaStatus& s) { return s.song >= 0; }
// MPRIS counts time in whole microseconds: 2.5 seconds become 2500000, and any smaller fraction is
// cut off.
std::int64_t micros(double seconds) { return static_cast<std::int64_t>(seconds * 1e6); }

int reply_bool(sd_bus_message* reply, bool value) {
  // sd-bus reads a "b" argument as an int, not as a bool.
  return sd_bus_message_append(reply, "b", static_cast<int>(value));
}

// Properties of org.mpris.MediaPlayer2, none of which change.
int root_property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                  void*, sd_bus_error*) {
  if (std::strcmp(property, "Identity") == 0 || std::strcmp(property, "DesktopEntry") == 0)
    return sd_bus_message_append(reply, "s", "murattal");
  if (std::strcmp(property, "CanQuit") == 0 || std::strcmp(property, "CanRaise") == 0)
    return reply_bool(reply, true);
  if (std::strcmp(property, "HasTrackList") == 0) return reply_bool(reply, false);
  // For an array the first argument is the element count, so 0 alone makes an empty list.
  if (std::strcmp(property, "SupportedUriSchemes") == 0) return sd_bus_message_append(reply, "as", 0);
  if (std::strcmp(property, "SupportedMimeTypes") == 0) return sd_bus_message_append(reply, "as", 1, "audio/ogg");
  // The names compared above must match the entries of the root vtable; one without a branch here
  // is answered with this error.
  return -ENOENT;
}

// Writes one entry of an a{sv} dictionary: a string key and a variant holding one basic value.
// Strings and object paths are passed as the character pointer itself, numbers as a pointer to the
// number. After the first failing step the others are skipped and its error is returned.
int append_entry(sd_bus_message* m, const char* key, char type, const void* value) {
  const char signature[2] = {type, '\0'};
  int r = sd_bus_message_open_container(m, 'e', "sv");
  if (r >= 0) r = sd_bus_message_append_basic(m, 's', key);
  if (r >= 0) r = sd_bus_message_open_container(m, 'v', signature);
  if (r >= 0) r = sd_bus_message_append_basic(m, type, value);
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_close_container(m);
  return r;
}

// Without a track the dictionary holds only the track id, set to the reserved path. With one, it
// adds length, title and artist, and the art only when there is a URL for it.
int append_metadata(sd_bus_message* m, const MediaStatus& s, const std::string& art_url) {
  int r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (r < 0) return r;
  if (!has_track(s)) {
    r = append_entry(m, "mpris:trackid", 'o', kNoTrack);
  } else {
    const std::string id = mpris_track_id(s.song);
    const std::int64_t length = micros(s.length);
    r = append_entry(m, "mpris:trackid", 'o', id.c_str());
    if (r >= 0) r = append_entry(m, "mpris:length", 'x', &length);
    if (r >= 0) r = append_entry(m, "xesam:title", 's', s.title.c_str());
    // The artist is a list of strings by the MPRIS metadata rules, and append_entry can write only
    // basic types, so this entry is opened and closed by hand.
    if (r >= 0) r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(m, "s", "xesam:artist");
    if (r >= 0) r = sd_bus_message_append(m, "v", "as", 1, s.artist.c_str());
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0 && !art_url.empty()) r = append_entry(m, "mpris:artUrl", 's', art_url.c_str());
  }
  if (r >= 0) r = sd_bus_message_close_container(m);
  return r;
}

// Stopped leaves the switch to share the final return, which also answers for a value outside the
// enumeration. Having no default lets compilers warn when an enumerator is not handled.
const char* playback_text(MediaStatus::Playback p) {
  switch (p) {
    case MediaStatus::Playback::playing: return "Playing";
    case MediaStatus::Playback::paused: return "Paused";
    case MediaStatus::Playback::stopped: break;
  }
  return "Stopped";
}

// Answers from the status last published, except for Position, which is worked out at the moment
// of asking. sd-bus also calls this getter to fill in the values of a PropertiesChanged signal.
int player_property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                    void* userdata, sd_bus_error*) {
  const Mpris& mp = self(userdata);
  const MediaStatus& s = mp.status();
  const std::string_view p = property;
  if (p == "PlaybackStatus") return sd_bus_message_append(reply, "s", playback_text(s.playback));
  if (p == "LoopStatus") return sd_bus_message_append(reply, "s", s.loop_track ? "Track" : "None");
  if (p == "Rate") return sd_bus_message_append(reply, "d", s.rate);
  if (p == "MinimumRate") return sd_bus_message_append(reply, "d", kMinimumRate);
  if (p == "MaximumRate") return sd_bus_message_append(reply, "d", kMaximumRate);
  if (p == "Volume") return sd_bus_message_append(reply, "d", s.volume);
  if (p == "Position") return sd_bus_message_append(reply, "x", micros(mp.position_now()));
  if (p == "Metadata") return append_metadata(reply, s, mp.art_url());
  if (p == "CanControl") return reply_bool(reply, true);
  if (p == "CanPlay" || p == "CanPause" || p == "CanSeek" || p == "CanGoNext" || p == "CanGoPrevious")
    return reply_bool(reply, has_track(s));
  return -ENOENT;
}

// Setting a property only queues a request. Clients read the old value until the frame thread
// publishes a status with the new one.
int set_player_property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* value,
                        void* userdata, sd_bus_error* error) {
  Mpris& mp = self(userdata);
  const std::string_view p = property;
  // Handled first because its value is a string; the read further down expects a double.
  if (p == "LoopStatus") {
    const char* loop = nullptr;
    const int r = sd_bus_message_read(value, "s", &loop);
    if (r < 0) return r;
    const std::string_view l = loop;
    // MPRIS also knows "Playlist", which is refused here with an error instead of being taken for
    // "None".
    if (l != "None" && l != "Track")
      return sd_bus_error_setf(error, SD_BUS_ERROR_NOT_SUPPORTED, "LoopStatus %s is not supported", loop);
    // The request carries a number, so the two states travel as 1 and 0.
    mp.request({MediaAction::set_loop, l == "Track" ? 1.0 : 0.0});
    return 1;
  }
  double d = 0;
  const int r = sd_bus_message_read(value, "d", &d);
  if (r < 0) return r;
  if (p == "Rate") {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(d >= kMinimumRate && d <= kMaximumRate))
      return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "Rate %g is outside 0.5 to 2", d);
    mp.request({MediaAction::set_rate, d});
  }
  return 1;
}

// A method with no arguments that becomes one request.
template <MediaAction A>
int simple_method(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // The reply tells the client that the request is queued, not that it has been carried out.
  self(userdata).request({A});
  return sd_bus_reply_method_return(m, "");
}

int seek_method(sd_bus_message* m, void* userdata, sd_bus_error*) {
  std::int64_t offset = 0;
  const int r = sd_bus_message_read(m, "x", &offset);
  if (r < 0) return r;
  // The offset is relative and may be negative: -5000000 asks to go back 5 seconds.
  self(userdata).request({MediaAction::seek_by, static_cast<double>(offset) / 1e6});
  return sd_bus_reply_method_return(m, "");
}

int set_position_method(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char* track = nullptr;
  std::int64_t position = 0;
  const int r = sd_bus_message_read(m, "ox", &track, &position);
  if (r < 0) return r;
  Mpris& mp = self(userdata);
  // The track and the position are checked against the last published status. The song number goes
  // along with the request, since it is carried out later, when another song may be current.
  const MediaStatus& s = mp.status();
  // A stale track id, or a position outside the track, is ignored.
  if (has_track(s) && mpris_track_id(s.song) == track && position >= 0 && position <= micros(s.length))
    mp.request({MediaAction::set_position, static_cast<double>(position) / 1e6, s.song});
  // An ignored request still gets a normal, empty reply.
  return sd_bus_reply_method_return(m, "");
}

int open_uri_method(sd_bus_message*, void*, sd_bus_error* error) {
  // Fills in the error and returns a negative code, from which sd-bus makes the error reply.
  return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "murattal plays only its own recitations");
}

// The unprivileged flag opens the methods to callers without special rights. The const flag tells
// clients that they may cache a value for good, so root_property must keep giving the same
// answers.
const sd_bus_vtable kRootVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", simple_method<MediaAction::raise>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", simple_method<MediaAction::quit>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Identity", "s", root_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("DesktopEntry", "s", root_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanQuit", "b", root_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanRaise", "b", root_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("HasTrackList", "b", root_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", root_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", root_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

// sd-bus puts a property into PropertiesChanged only if its entry announces changes, so every name
// that publish can list needs this flag.
constexpr auto kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;
const sd_bus_vtable kPlayerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", simple_method<MediaAction::next>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", simple_method<MediaAction::previous>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", simple_method<MediaAction::pause>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayPause", "", "", simple_method<MediaAction::play_pause>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", simple_method<MediaAction::stop>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", simple_method<MediaAction::play>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Seek", "x", "", seek_method, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "ox", "", set_position_method, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("OpenUri", "s", "", open_uri_method, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", player_property, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("LoopStatus", "s", player_property, set_player_property, 0,
                             kChanges | SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_WRITABLE_PROPERTY("Rate", "d", player_property, set_player_property, 0,
                             kChanges | SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Metadata", "a{sv}", player_property, 0, kChanges),
    SD_BUS_PROPERTY("Volume", "d", player_property, 0, kChanges),  // the sleep timer's fade
    SD_BUS_PROPERTY("Position", "x", player_property, 0, 0),  // read when asked, never signalled
    SD_BUS_PROPERTY("MinimumRate", "d", player_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumRate", "d", player_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanGoNext", "b", player_property, 0, kChanges),
    SD_BUS_PROPERTY("CanGoPrevious", "b", player_property, 0, kChanges),
    SD_BUS_PROPERTY("CanPlay", "b", player_property, 0, kChanges),
    SD_BUS_PROPERTY("CanPause", "b", player_property, 0, kChanges),
    SD_BUS_PROPERTY("CanSeek", "b", player_property, 0, kChanges),
    SD_BUS_PROPERTY("CanControl", "b", player_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

}  // namespace

// Used both for the metadata and for checking SetPosition, so a client's id matches exactly when
// it names the current song: 12 gives "/org/murattal/song/12". Callers check has_track first, as a
// minus sign is not allowed in an object path.
std::string mpris_track_id(int song) { return "/org/murattal/song/" + std::to_string(song); }

// Connects, adds both interfaces and only then takes the name, so a client that sees the name
// appear finds the object already served. After a failure the object can still be used: without a
// bus, status is stored but nothing is sent.
Mpris::Mpris(std::string* error) {
  // Takes a negative errno, as sd-bus returns it. The pointers are cleared so that the destructor
  // does not release them again and the other methods see that there is no bus.
  auto fail = [&](const char* what, int r) {
    if (error) *error = std::string(what) + ": " + std::strerror(-r);
    sd_bus_slot_unref(player_slot_);
    sd_bus_slot_unref(root_slot_);
    sd_bus_flush_close_unref(bus_);
    player_slot_ = root_slot_ = nullptr;
    bus_ = nullptr;
  };
  int r = sd_bus_open_user(&bus_);
  if (r < 0) { fail("no session bus", r); return; }
  r = sd_bus_add_object_vtable(bus_, &root_slot_, kObjectPath, kRootInterface, kRootVtable, this);
  if (r >= 0)
    r = sd_bus_add_object_vtable(bus_, &player_slot_, kObjectPath, kPlayerInterface, kPlayerVtable, this);
  if (r < 0) { fail("media controls not served", r); return; }
  // With no flags the call neither waits in a queue for the name nor takes it from its owner; a
  // second instance gets -EEXIST.
  r = sd_bus_request_name(bus_, kBusName, 0);
  if (r < 0) fail(r == -EEXIST ? "the media controls' name is taken" : "no media controls' name", r);
}

Mpris::~Mpris() {
  // Slots go before the bus they belong to. The sd-bus release functions accept null, so this also
  // works after a failed constructor.
  sd_bus_slot_unref(player_slot_);
  sd_bus_slot_unref(root_slot_);
  sd_bus_flush_close_unref(bus_);
}

// Meant for watching the connection for input; -1 when there is no bus to watch.
int Mpris::fd() const { return bus_ ? sd_bus_get_fd(bus_) : -1; }

// The getters, setters and methods above run inside this call, on the caller's thread.
void Mpris::process() {
  if (!bus_) return;
  // Until everything read is handled: what sd-bus has read off the socket no
  // longer wakes the watch of its descriptor.
  while (sd_bus_process(bus_, nullptr) > 0) {
  }
}

// Carries the published position forward by the time passed, so clients get a current value
// without a publish each frame. Published at 10 seconds with rate 1.5, it is 16 after 4 seconds;
// paused or stopped it stays at 10.
double Mpris::position_now() const {
  double p = status_.position;
  if (status_.playback == MediaStatus::Playback::playing) {
    // The steady clock is not moved by changes to the system time.
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - published_at_;
    p += since.count() * status_.rate;
  }
  // The inner max guards against a negative length, since clamp needs an upper bound not below the
  // lower one.
  return std::clamp(p, 0.0, std::max(0.0, status_.length));
}

void Mpris::publish(const MediaStatus& s) {
  const MediaStatus old = status_;
  // Stored before any signal, because sd-bus reads the new values back through player_property.
  // The position and its time are renewed together, even when nothing else changed, or
  // position_now would count the passed time wrongly.
  status_ = s;
  published_at_ = std::chrono::steady_clock::now();
  if (!bus_ || old == s) return;
  // The position is not compared: clients work it out from the rate, and a jump is announced by
  // seeked. The list holds only string literals, so its pointers stay valid.
  std::vector<const char*> changed;
  if (old.playback != s.playback) changed.push_back("PlaybackStatus");
  if (old.loop_track != s.loop_track) changed.push_back("LoopStatus");
  if (old.rate != s.rate) changed.push_back("Rate");
  if (old.volume != s.volume) changed.push_back("Volume");
  if (old.song != s.song || old.title != s.title || old.artist != s.artist || old.length != s.length)
    changed.push_back("Metadata");
  // All five follow from has_track alone. Going from song 3 to 4 leaves them out; going from -1 to
  // 3 lists them all.
  if (has_track(old) != has_track(s))
    for (const char* p : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"}) changed.push_back(p);
  if (!changed.empty()) {
    // sd-bus finds the end of the list by a null pointer.
    changed.push_back(nullptr);
    sd_bus_emit_properties_changed_strv(bus_, kObjectPath, kPlayerInterface, const_cast<char**>(changed.data()));
  }
  flush();
}

// Moves the base of position_now before the signal goes out, so a client that asks for Position on
// hearing it gets the new place. Playback state and rate stay as published.
void Mpris::seeked(double seconds) {
  status_.position = seconds;
  published_at_ = std::chrono::steady_clock::now();
  if (!bus_) return;
  sd_bus_emit_signal(bus_, kObjectPath, kPlayerInterface, "Seeked", "x", micros(seconds));
  flush();
}

// Hands over the waiting requests and leaves an empty list, so each is taken once.
std::vector<MediaRequest> Mpris::take_requests() { return std::exchange(requests_, {}); }

// Signals go out now rather than at the next turn of the loop, which may be far off.
void Mpris::flush() { sd_bus_flush(bus_); }

}  // namespace murattal
