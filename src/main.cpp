// The command line: the window, the headless mode, the shaping check, help and
// version. The only place that joins the core to the SDL back end.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/headless.h"
#include "app/workdir.h"
#include "text/shape_command.h"
#include "window.h"

namespace fs = std::filesystem;
using namespace murattal;

namespace {

// --help prints this text as it stands. The defaults it names for --os and --net repeat the
// initial values in Options, so a change to one needs the other.
constexpr std::string_view kUsage = R"(murattal: an offline player of Quran recitations

usage:
  murattal [--workdir DIR] [--os NAME] [--frames N] [--ads-preview] [--server URL]
           [--import FILE]
      open the window (the app's data lives in DIR, by default
      $XDG_DATA_HOME/murattal, that is ~/.local/share/murattal)
  murattal --headless --script FILE [--workdir DIR] [--os NAME] [--online 0|1] [--now SECONDS]
           [--server URL] [--net sim|real]
      run the app on the simulated platform, frame by frame, as FILE says
      (see docs/headless.md); a fresh temporary data folder unless --workdir
  murattal --shape
      shape each UTF-8 line of standard input and print its code points
  murattal --help | --version

options:
  --os NAME        the operating system the app sees: windows, linux, macos,
                   android or ios (default linux)
  --frames N       close the window after N frames
  --ads-preview    mark where adverts would stand
  --server URL     the download server's base URL (default http://127.0.0.1:8714/)
  --import FILE    import a group archive (the zip the server serves) from FILE
                   once the window is up, as a file dropped on the window is;
                   FILE is only read
  --net sim|real   headless HTTP and unpacking: simulated requests with real
                   unpacking (default), or the real workers
)";

// What parse found, with the defaults of whatever was not given. The optionals keep "not given"
// apart from a value: parse needs that to refuse an option of the other mode, and run to choose
// the data folder. online and now hold plain defaults, so parse notes in two flags of its own
// whether they were given.
struct Options {
  bool help = false, version = false, shape = false, headless = false, ads_preview = false;
  std::optional<fs::path> script, workdir, import;
  OsType os = OsType::linux;
  bool online = false;
  double now = 1700000000;
  std::optional<long> frames;
  std::optional<std::string> server;
  bool real_net = false;
};

// Ends the process with status 2, while failures met later in run give 1. Since it never returns,
// callers go on below it as if the test had passed, with no else: parse reads *os right after its
// check.
[[noreturn]] void usage_error(const std::string& message) {
  std::cerr << "murattal: " << message << "\n(try murattal --help)\n";
  std::exit(2);
}

// The latest --now: 9999-12-31 23:59:59 UTC, the last second with a four-digit year.
constexpr double kLatestNow = 253402300799;
// Small enough for a long of 32 bits, whose largest value is 2147483647.
constexpr long kMostWindowFrames = 1'000'000'000;

// A number of seconds since the epoch: a plain decimal, finite, within years 1970..9999.
double time_argument(const std::string& flag, const char* text) {
  const std::string_view t(text);
  double v = 0;
  // The fixed format takes no exponent: in "1e9" reading stops at the e, so end falls short of the
  // text's end and the argument is refused. A leading space or plus sign fails as well. "inf" and
  // "nan" do parse, hence the isfinite test.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (t.empty() || ec != std::errc{} || end != t.data() + t.size() || !std::isfinite(v) || v < 0 ||
      v > kLatestNow)
    usage_error(flag + " needs seconds since 1970 up to the year 9999, not '" + std::string(t) + "'");
  return v;
}

// A count: decimal digits only, at most `most`.
long count_argument(const std::string& flag, const char* text, long most) {
  const std::string_view t(text);
  long v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars accepts a minus sign for a long, and "-0" would come out as 0, so the first
  // character is tested too. A number too big for a long sets ec; one that fits but exceeds `most`
  // is caught by the last test.
  if (t.empty() || t.front() == '-' || ec != std::errc{} || end != t.data() + t.size() || v > most)
    usage_error(flag + " needs a whole number from 0 to " + std::to_string(most) + ", not '" +
                std::string(t) + "'");
  return v;
}

Options parse(int argc, char** argv) {
  Options o;
  bool online_given = false, now_given = false;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    // Takes the next argument whatever it looks like and steps k past it, so the loop does not
    // read it again as an option: "--script --shape" names a script called "--shape". When an
    // option is repeated, the last value stays.
    auto value = [&]() -> const char* {
      if (k + 1 >= argc) usage_error(a + " needs a value");
      return argv[++k];
    };
    // Options that print and stop only set a flag here. The whole line is still read, so "--help
    // --bogus" is a usage error and prints no help.
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--shape") o.shape = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--ads-preview") o.ads_preview = true;
    else if (a == "--script") o.script = value();
    else if (a == "--workdir") o.workdir = value();
    else if (a == "--server") o.server = value();
    else if (a == "--import") o.import = value();
    else if (a == "--net") {
      const std::string v = value();
      if (v != "sim" && v != "real") usage_error("--net takes sim or real");
      o.real_net = v == "real";
    }
    else if (a == "--os") {
      const char* name = value();
      const auto os = parse_os(name);
      if (!os) usage_error(std::string("unknown OS type '") + name + "'");
      o.os = *os;
    } else if (a == "--online") {
      const std::string v = value();
      if (v != "0" && v != "1") usage_error("--online takes 0 or 1");
      o.online = v == "1";
      online_given = true;
    } else if (a == "--now") {
      o.now = time_argument(a, value());
      now_given = true;
    } else if (a == "--frames") o.frames = count_argument(a, value(), kMostWindowFrames);
    else usage_error("unknown option " + a);
  }
  // An option of the other mode would be ignored without a word: refuse it.
  if (!o.headless) {
    // These tests wait until the loop is over, so "--script a --headless" is as good as the other
    // order. They hold beside --help, --version and --shape too.
    if (o.script) usage_error("--script needs --headless");
    if (online_given) usage_error("--online applies to --headless only");
    if (now_given) usage_error("--now applies to --headless only");
  } else {
    if (o.frames) usage_error("--frames applies to the window only, not to --headless");
    if (o.ads_preview) usage_error("--ads-preview applies to the window only, not to --headless");
    if (o.import) usage_error("--import applies to the window only; a script imports with 'drop PATH'");
  }
  return o;
}

// The modes are tried in a fixed order, whatever their order on the command line: help, version,
// shaping, headless, then the window when none was asked for. The result is the exit status.
int run(const Options& o) {
  if (o.help) {
    std::cout << kUsage;
    return 0;
  }
  if (o.version) {
    std::cout << "murattal " << MURATTAL_VERSION << '\n';
    return 0;
  }
  if (o.shape) return run_shape_command(std::cin, std::cout);
  if (o.headless) {
    // Tested here and not in parse, so "--headless --help" still prints the help.
    if (!o.script) usage_error("--headless needs --script FILE");
    HeadlessOptions h;
    h.script = *o.script;
    h.workdir = o.workdir;
    h.os = o.os;
    h.online = o.online;
    h.now = o.now;
    h.server = o.server;
    h.real_net = o.real_net;
    // The real back ends are handed over with --net sim as well; real_net beside them carries the
    // choice.
    h.net = real_net_back_ends();
    Screenshots screenshots;
    // std::ref hands over a reference instead of a copy, so calls reach this one object. It has to
    // outlive the run, as a local declared before the call does.
    return run_headless(h, std::ref(screenshots), std::cout, std::cerr);
  }
  WindowOptions w;
  // An explicit folder comes first, and user_data_folder is then not even asked, so --workdir
  // works for a user without a home folder.
  if (o.workdir) {
    w.workdir = *o.workdir;
  } else if (const auto folder = user_data_folder()) {
    w.workdir = *folder;
  } else {
    std::cerr << "murattal: cannot find the data folder: neither XDG_DATA_HOME nor HOME is an absolute path and "
                 "the password database has no home folder for this user; give one with --workdir DIR\n";
    return 1;
  }
  w.os = o.os;
  w.frames = o.frames;
  w.ads_preview = o.ads_preview;
  w.server = o.server;
  if (o.import) {
    // Against the folder the app was started in, whatever happens to it later.
    std::error_code ec;
    // Started in /home/u, "--import a.zip" becomes /home/u/a.zip. The file need not exist for
    // this. If the current folder cannot be found, ec is set and the path goes on as typed.
    const fs::path absolute = fs::absolute(*o.import, ec);
    w.import_file = ec ? *o.import : absolute;
  }
  return run_window(w);
}

}  // namespace

// A wrong command line does not pass through the catch below: usage_error exits with 2 by itself,
// and an exception from run gives 1.
int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  // A last guard: whatever escapes is reported, never an abort.
  try {
    return run(o);
  } catch (const std::exception& e) {
    std::cerr << "murattal: " << e.what() << '\n';
    return 1;
  }
}
