// The headless mode's run: reads the script file, makes or takes the working
// directory, holds its lock and feeds the session line by line, turning a script
// error into exit 2 and a failed check into exit 1.
#include "app/headless.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/headless_commands.h"
#include "app/workdir.h"
#include "store/data_folder_lock.h"
#include "store/safe_write.h"

namespace murattal {

namespace fs = std::filesystem;

namespace {

// A temporary working directory removed when the run ends; error() says why
// there is none.
class TempDir {
 public:
  TempDir() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
      const char* tmpdir = std::getenv("TMPDIR");
      error_ = "cannot make a temporary working directory in " +
               std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + ": " + ec.message();
      return;
    }
    std::string pattern = (base / "murattal-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
    else
      error_ = "cannot make a temporary working directory in " + base.string() + ": " +
               std::strerror(errno);
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  fs::path path_;
  std::string error_;
};

// Reads a script file whole, at most kMaxScriptBytes, pipes and devices too; ""
// or what is wrong.
std::string read_script(const fs::path& path, std::string& bytes) {
  const std::string where = "the script " + path.string();
  auto read = read_file_bytes(path, {.max_bytes = kMaxScriptBytes, .streams = true});
  if (!read) {
    const int error = errno;
    return error == EISDIR ? where + " is a folder, not a file"
                           : "cannot read " + where + ": " + std::strerror(error);
  }
  if (read->size() > kMaxScriptBytes)
    return where + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
  bytes = std::move(*read);
  return "";
}

}  // namespace

int run_headless_script(std::istream& script, const HeadlessOptions& options,
                        const ScreenshotFn& screenshot, std::ostream& out, std::ostream& err) {
  std::optional<TempDir> temp;
  fs::path workdir;
  if (options.workdir) {
    workdir = *options.workdir;
  } else {
    temp.emplace();
    if (temp->path().empty()) {
      err << "murattal: " << temp->error() << '\n';
      return 1;
    }
    workdir = temp->path();
  }
  if (const std::string problem = prepare_data_folder(workdir); !problem.empty()) {
    err << "murattal: " << problem << '\n';
    return 1;
  }
  const DataFolderLock lock(workdir);
  if (!lock.may_run(err)) return 1;
  ScriptSession session(options, workdir, screenshot, out);
  int number = 0;
  for (std::string line; std::getline(script, line);) {
    ++number;
    // An editor's byte-order mark before the first command is no part of it.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    try {
      session.run(line, number);
      for (const auto& notice : session.take_notice_lines()) err << notice << '\n';
    } catch (const ScriptError& e) {
      err << "line " << number << ": " << e.message << '\n';
      return 2;
    } catch (const ExpectFailed& e) {
      err << e.message << '\n';
      return 1;
    }
  }
  // The end of the script closes the app as the window's end does.
  session.app.close();
  for (const auto& notice : session.take_notice_lines()) err << notice << '\n';
  return 0;
}

int run_headless(const HeadlessOptions& options, const ScreenshotFn& screenshot, std::ostream& out,
                 std::ostream& err) {
  std::string bytes;
  if (const std::string problem = read_script(options.script, bytes); !problem.empty()) {
    err << "murattal: " << problem << '\n';
    return 2;
  }
  std::istringstream script(std::move(bytes));
  return run_headless_script(script, options, screenshot, out, err);
}

}  // namespace murattal
