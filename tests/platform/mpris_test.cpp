// The media controls against a private session bus, asked by the real clients a
// desktop uses (playerctl, busctl) and watched with an sd-bus client of our own.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "platform/sdl/mpris.h"
#include "test_util.h"

namespace murattal {
namespace {

using test::ScopedEnv;

// A dbus-daemon of the test's own, its address in DBUS_SESSION_BUS_ADDRESS.
class PrivateBus {
 public:
  // The daemon prints its address on the first line and its process id on the second, and the two
  // reads depend on that order. With --fork the launched command ends once the daemon is running
  // in the background, so pclose returns. If a line does not arrive, its field keeps its empty or
  // zero value and up() reports false.
  PrivateBus() {
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    char line[512] = {};
    if (out && std::fgets(line, sizeof line, out)) address_ = line;
    if (out && std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
    if (out) ::pclose(out);
    while (!address_.empty() && (address_.back() == '\n')) address_.pop_back();
    env_.emplace("DBUS_SESSION_BUS_ADDRESS", address_);
  }
  ~PrivateBus() {
    // The guard matters: kill with process id 0 would signal the test's whole process group.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  bool up() const { return !address_.empty() && pid_ > 0; }

 private:
  std::string address_;
  int pid_ = 0;
  // Optional because the variable can be set only after the daemon has printed its address.
  std::optional<ScopedEnv> env_;
};

// Runs a client command while the frame thread's side serves the bus, as the
// window's loop does; its standard output, trailing newline dropped.
std::string ask(Mpris& mp, const std::string& command) {
  // The client blocks until the player answers, and the player answers only from process() on this
  // thread. Running the command here directly would leave each waiting for the other.
  auto client = std::async(std::launch::async, [command] {
    std::string text;
    // Standard error is folded in because busctl reports a refused call there, and the OpenUri
    // check reads that message.
    if (FILE* out = ::popen((command + " 2>&1").c_str(), "r")) {
      char buf[512];
      while (std::fgets(buf, sizeof buf, out)) text += buf;
      ::pclose(out);
    }
    return text;
  });
  // The zero wait only asks whether the client is done. At most 1000 turns of up to 10 ms each
  // bound the serving to about ten seconds, after which get() waits for the client with nobody
  // serving the bus.
  for (int turns = 0; client.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && turns < 1000;
       ++turns) {
    // Wakes as soon as the bus has traffic. process() runs after a timeout as well, so nothing
    // hangs on the poll's result.
    pollfd p{mp.fd(), POLLIN, 0};
    ::poll(&p, 1, 10);
    mp.process();
  }
  std::string text = client.get();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The numbers are reused by the expectations below: 61.5 seconds must come out as 61500000
// microseconds, song 0 as the track path ending in /0, and 12 is where the position starts.
MediaStatus playing_fatiha() {
  MediaStatus s;
  s.playback = MediaStatus::Playback::playing;
  s.song = 0;
  s.title = "الفاتحة";
  s.artist = "الجزء الأول";
  s.length = 61.5;
  s.position = 12;
  s.rate = 1;
  return s;
}

const std::string kPlayerctl = "playerctl -p murattal ";
// Ends with a space so that a caller appends the interface, the method and its arguments. The
// timeout is in seconds and keeps an unanswered call from hanging the test.
const std::string kBusctl =
    "busctl --user --timeout=5 call org.mpris.MediaPlayer2.murattal /org/mpris/MediaPlayer2 ";

TEST(Mpris, WithoutASessionBusItStaysOffAndSaysWhy) {
  // The address names a socket that does not exist, so connecting fails at once whatever the
  // desktop running the test offers.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/murattal-bus");
  std::string error;
  Mpris mp(&error);
  EXPECT_FALSE(mp.on());
  EXPECT_EQ(mp.fd(), -1);
  EXPECT_NE(error.find("no session bus"), std::string::npos) << error;
  mp.publish(playing_fatiha());  // quietly nothing
  mp.process();
  EXPECT_TRUE(mp.take_requests().empty());
}

TEST(Mpris, ASecondPlayerFindsTheNameTaken) {
  PrivateBus bus;
  ASSERT_TRUE(bus.up());
  // Has to stay alive while the second one is built, since the bus name is held only as long as
  // its owner's connection.
  Mpris first;
  ASSERT_TRUE(first.on());
  std::string error;
  Mpris second(&error);
  EXPECT_FALSE(second.on());
  EXPECT_NE(error.find("taken"), std::string::npos) << error;
}

TEST(Mpris, TheDesktopSeesWhatPlaysInLogicalOrder) {
  PrivateBus bus;
  ASSERT_TRUE(bus.up());
  Mpris mp;
  ASSERT_TRUE(mp.on());
  // Set before anything is published, so the metadata read further down already includes it.
  mp.set_art_url("file:///tmp/murattal-art.png");

  // Before the first publish the player counts as stopped and offers nothing to play.
  EXPECT_EQ(ask(mp, kPlayerctl + "status"), "Stopped");
  EXPECT_EQ(ask(mp, "busctl --user get-property " + std::string(Mpris::kBusName) + " " + Mpris::kObjectPath +
                        " org.mpris.MediaPlayer2.Player CanPlay"),
            "b false");

  mp.publish(playing_fatiha());
  EXPECT_EQ(ask(mp, kPlayerctl + "status"), "Playing");
  EXPECT_EQ(ask(mp, kPlayerctl + "metadata title"), "الفاتحة");
  EXPECT_EQ(ask(mp, kPlayerctl + "metadata artist"), "الجزء الأول");
  EXPECT_EQ(ask(mp, kPlayerctl + "metadata mpris:length"), "61500000");
  EXPECT_EQ(ask(mp, kPlayerctl + "metadata mpris:trackid"), "'/org/murattal/song/0'");  // playerctl quotes object paths
  EXPECT_EQ(ask(mp, kPlayerctl + "metadata mpris:artUrl"), "file:///tmp/murattal-art.png");
  EXPECT_EQ(ask(mp, kPlayerctl + "loop"), "None");
  // Each question starts a new process, so some real time has passed since the status was
  // published. The upper bound leaves eight seconds for that.
  const double position = std::stod(ask(mp, kPlayerctl + "position"));
  EXPECT_GE(position, 12);  // the published position, moved on while it plays
  EXPECT_LT(position, 20);

  const std::string props = "busctl --user get-property " + std::string(Mpris::kBusName) + " " +
                            Mpris::kObjectPath + " org.mpris.MediaPlayer2 ";
  EXPECT_EQ(ask(mp, props + "Identity"), "s \"murattal\"");
  EXPECT_EQ(ask(mp, props + "DesktopEntry"), "s \"murattal\"");
  EXPECT_EQ(ask(mp, props + "SupportedMimeTypes"), "as 1 \"audio/ogg\"");
  EXPECT_EQ(ask(mp, props + "HasTrackList"), "b false");

  MediaStatus paused = playing_fatiha();
  paused.playback = MediaStatus::Playback::paused;
  paused.loop_track = true;
  mp.publish(paused);
  EXPECT_EQ(ask(mp, kPlayerctl + "status"), "Paused");
  EXPECT_EQ(ask(mp, kPlayerctl + "loop"), "Track");
  EXPECT_EQ(ask(mp, kPlayerctl + "position"), "12.000000");  // paused: it does not move
}

TEST(Mpris, ClientRequestsReachTheFrameThreadInOrder) {
  PrivateBus bus;
  ASSERT_TRUE(bus.up());
  Mpris mp;
  ASSERT_TRUE(mp.on());
  mp.publish(playing_fatiha());

  struct Case {
    std::string command;
    std::vector<MediaRequest> expected;
  };
  const std::string set = "busctl --user set-property " + std::string(Mpris::kBusName) + " " +
                          Mpris::kObjectPath + " org.mpris.MediaPlayer2.Player ";
  // An offset such as "5+" arrives as a seek by 5 seconds, while a plain 30 arrives as a position
  // that also names song 0. The raw SetPosition calls take microseconds: 1000000 is one second and
  // well inside the song, so only the foreign track 7 rules it out, and 99000000 is 99 seconds,
  // past the 61.5 of the song.
  const std::vector<Case> cases = {
      {kPlayerctl + "play-pause", {{MediaAction::play_pause}}},
      {kPlayerctl + "play", {{MediaAction::play}}},
      {kPlayerctl + "pause", {{MediaAction::pause}}},
      {kPlayerctl + "stop", {{MediaAction::stop}}},
      {kPlayerctl + "next", {{MediaAction::next}}},
      {kPlayerctl + "previous", {{MediaAction::previous}}},
      {kPlayerctl + "position 5+", {{MediaAction::seek_by, 5}}},
      {kPlayerctl + "position 30", {{MediaAction::set_position, 30, 0}}},
      {kPlayerctl + "loop Track", {{MediaAction::set_loop, 1}}},
      {kPlayerctl + "loop None", {{MediaAction::set_loop, 0}}},
      {kPlayerctl + "loop Playlist", {}},  // not a mode of this player
      {set + "Rate d 1.5", {{MediaAction::set_rate, 1.5}}},
      {set + "Rate d 3", {}},  // outside the speeds the player has
      {set + "Volume d 0.25", {}},  // the volume is the sleep timer's alone
      {kBusctl + "org.mpris.MediaPlayer2 Raise", {{MediaAction::raise}}},
      {kBusctl + "org.mpris.MediaPlayer2 Quit", {{MediaAction::quit}}},
      // A position for another track, or past the end, is ignored.
      {kBusctl + "org.mpris.MediaPlayer2.Player SetPosition ox /org/murattal/song/7 1000000", {}},
      {kBusctl + "org.mpris.MediaPlayer2.Player SetPosition ox /org/murattal/song/0 99000000", {}},
  };
  for (const Case& c : cases) {
    ask(mp, c.command);
    // Taking the requests also empties the queue, so each command is judged alone and an ignored
    // one must leave nothing behind.
    EXPECT_EQ(mp.take_requests(), c.expected) << c.command;
  }
  // Unlike the ignored requests above, this one is answered with an error the client can show, and
  // still nothing reaches the queue.
  const std::string refused = ask(mp, kBusctl + "org.mpris.MediaPlayer2.Player OpenUri s file:///etc/passwd");
  EXPECT_NE(refused.find("Call failed: murattal plays only its own recitations"), std::string::npos) << refused;
  EXPECT_TRUE(mp.take_requests().empty());
}

// An sd-bus client that collects the player's signals.
class Watcher {
 public:
  // Connects to whatever bus the environment names, so a watcher must be created after the
  // PrivateBus. The null filters accept any sender, interface and signal name, leaving the object
  // path as the only condition. The handler receives this pointer, so the watcher must stay at its
  // address.
  Watcher() {
    if (sd_bus_open_user(&bus_) < 0) return;
    sd_bus_match_signal(bus_, nullptr, nullptr, Mpris::kObjectPath, nullptr, nullptr, on_signal, this);
  }
  ~Watcher() { sd_bus_flush_close_unref(bus_); }

  // Serves both ends until `count` signals have arrived or a second has passed.
  void wait(Mpris& mp, std::size_t count) {
    // The count is the total since the watcher was made, because seen is not cleared between
    // calls: waiting for 3 returns at once if three have already arrived.
    for (int i = 0; i < 100 && seen.size() < count; ++i) {
      mp.process();
      // One call handles at most one message, so it is repeated until nothing is pending.
      while (sd_bus_process(bus_, nullptr) > 0) {
      }
      pollfd p{sd_bus_get_fd(bus_), POLLIN, 0};
      ::poll(&p, 1, 10);
    }
  }
  std::vector<std::string> seen;  // "Seeked 5000000", "PropertiesChanged PlaybackStatus,..."

 private:
  static int on_signal(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto& self = *static_cast<Watcher*>(userdata);
    std::string text = sd_bus_message_get_member(m);
    if (text == "Seeked") {
      std::int64_t at = 0;
      // The position is a 64-bit number of microseconds.
      sd_bus_message_read(m, "x", &at);
      text += " " + std::to_string(at);
    } else if (text == "PropertiesChanged") {
      // A message is read strictly from front to back, so the interface name has to be taken
      // before the array of changed properties can be entered.
      const char* iface = nullptr;
      sd_bus_message_read(m, "s", &iface);
      sd_bus_message_enter_container(m, 'a', "{sv}");
      std::string names;
      while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* name = nullptr;
        sd_bus_message_read(m, "s", &name);
        names += (names.empty() ? "" : ",") + std::string(name);
        // The value itself is not needed, but the entry must be read to its end before its
        // container can be left and the next name reached.
        sd_bus_message_skip(m, "v");
        sd_bus_message_exit_container(m);
      }
      text += " " + names;
    }
    self.seen.push_back(text);
    return 0;
  }
  sd_bus* bus_ = nullptr;
};

TEST(Mpris, EveryChangeIsSignalledOnceAndOnlyWhatChanged) {
  PrivateBus bus;
  ASSERT_TRUE(bus.up());
  Mpris mp;
  ASSERT_TRUE(mp.on());
  Watcher w;
  w.wait(mp, 0);

  MediaStatus s = playing_fatiha();
  mp.publish(s);
  w.wait(mp, 1);
  // The next wait expects a total of two, so a stray signal from this call would push the later
  // entries out of place in the final comparison.
  mp.publish(s);  // nothing changed: nothing sent
  s.playback = MediaStatus::Playback::paused;
  mp.publish(s);
  w.wait(mp, 2);
  // Three fields change in one publish and give one signal; the song and the title both show up
  // under Metadata.
  s.rate = 1.25;
  s.song = 1;
  s.title = "البقرة";
  mp.publish(s);
  w.wait(mp, 3);
  mp.seeked(5);
  w.wait(mp, 4);
  // Back to the default status. Rate is listed because it was 1.25 until now, whereas the first
  // signal left it out.
  mp.publish(MediaStatus{});
  w.wait(mp, 5);

  // Compared whole, so the order of the signals and the order of names within each one count as
  // well.
  const std::vector<std::string> expected = {
      "PropertiesChanged PlaybackStatus,Metadata,CanGoNext,CanGoPrevious,CanPlay,CanPause,CanSeek",
      "PropertiesChanged PlaybackStatus",
      "PropertiesChanged Rate,Metadata",
      "Seeked 5000000",
      "PropertiesChanged PlaybackStatus,Rate,Metadata,CanGoNext,CanGoPrevious,CanPlay,CanPause,CanSeek",
  };
  EXPECT_EQ(w.seen, expected);
}

}  // namespace
}  // namespace murattal
