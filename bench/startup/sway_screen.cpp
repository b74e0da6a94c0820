#include "sway_screen.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace startup {
namespace {

// Windows float at the size they ask for, as on a desktop, rather than tiled
// to the whole output (which would make every program lay out twice); sway
// draws their borders and title bars. No Xwayland, no bar.
constexpr const char* kConfig =
    "for_window [app_id=\".*\"] floating enable\n"
    "focus_follows_mouse no\n"
    "xwayland disable\n";

// The value of `"key": ` in a JSON line: its text up to the next ',' or '}'
// (a number, null, or a string with its quotes), the first one in the line.
std::string Value(const std::string& line, const std::string& key) {
  const std::string marker = "\"" + key + "\": ";
  const size_t start = line.find(marker);
  if (start == std::string::npos) return {};
  const size_t begin = start + marker.size();
  if (line.compare(begin, 1, "\"") == 0) {
    size_t end = begin + 1;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    return line.substr(begin, end + 1 - begin);
  }
  return line.substr(begin, line.find_first_of(",}", begin) - begin);
}

// `text` as a JSON string, quotes included.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

bool IsSocket(const std::filesystem::path& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 && S_ISSOCK(s.st_mode);
}

}  // namespace

SwayScreen::SwayScreen() {
  char dir_template[] = "/tmp/bench-sway-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) Fail("mkdtemp");
  runtime_dir_ = dir_template;
  const std::string config = runtime_dir_ + "/config";
  const std::string ipc = runtime_dir_ + "/ipc.sock";
  std::ofstream(config) << kConfig;
  chmod(config.c_str(), 0644);

  std::vector<std::string> env =
      EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR",
                          "SWAYSOCK", "HOME", "XAUTHORITY"});
  for (const char* e : {"WLR_BACKENDS=x11", "WLR_X11_OUTPUTS=1", "WLR_RENDERER=pixman",
                        "WLR_NO_HARDWARE_CURSORS=1"})
    env.emplace_back(e);
  env.push_back("DISPLAY=" + x_server_.Display());
  env.push_back("XDG_RUNTIME_DIR=" + runtime_dir_);
  env.push_back("HOME=" + runtime_dir_);
  env.push_back("SWAYSOCK=" + ipc);

  std::vector<std::string> args;
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) Fail("no user nobody to run sway as (it refuses root)");
    if (chown(runtime_dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
      Fail("cannot give " + runtime_dir_ + " to nobody");
    args = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
            "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
  }
  for (const char* a : {"sway", "--config"}) args.emplace_back(a);
  args.push_back(config);
  // Its log goes to a file that only the benchmark holds open: sway, as
  // nobody, could not create one in a folder of root's.
  const std::string log_path = runtime_dir_ + "/sway.log";
  const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) Fail("cannot create " + log_path);
  sway_ = Spawn(args, env, log);
  close(log);

  // Ready once both its sockets are there.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (socket_.empty()) {
    std::error_code error;
    if (IsSocket(ipc))
      for (const auto& entry : std::filesystem::directory_iterator(runtime_dir_, error))
        if (entry.path().filename().string().rfind("wayland-", 0) == 0 && IsSocket(entry.path()))
          socket_ = entry.path();
    if (!socket_.empty()) break;
    if (Clock::now() > deadline) {
      const std::string said = Log();
      Shutdown();
      Fail("sway did not start on " + x_server_.Display() + "; it said:\n" + said);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
  // Raw: one event a line. Subscribing to ticks too makes sway answer at
  // once with a first tick, which says the subscription holds.
  swaymsg_ = Spawn({"swaymsg", "-s", ipc, "-m", "-r", "-t", "subscribe", "[\"window\",\"tick\"]"},
                   CurrentEnvironment(), -1, fds[1]);
  close(fds[1]);
  Listen(fds[0]);
  std::string said;
  const bool subscribed = ReadUntil(fds[0], deadline, &said, [](const std::string& s) {
    return s.find("\"first\": true") != std::string::npos && s.back() == '\n';
  });
  if (!subscribed) {
    const std::string log_text = Log();
    Shutdown();
    Fail("swaymsg could not subscribe to sway's window events: " + said + "\n" + log_text);
  }
}

SwayScreen::~SwayScreen() { Shutdown(); }

void SwayScreen::Shutdown() {
  if (swaymsg_ != 0) Stop(swaymsg_);
  if (sway_ != 0) Stop(sway_);
  swaymsg_ = sway_ = 0;
  std::error_code error;
  std::filesystem::remove_all(runtime_dir_, error);
}

std::string SwayScreen::Log() const {
  std::ifstream log(runtime_dir_ + "/sway.log");
  std::stringstream text;
  text << log.rdbuf();
  const std::string all = text.str();
  return all.substr(all.size() > 2000 ? all.size() - 2000 : 0);
}

std::string SwayScreen::Name() const {
  return "sway (" + socket_ + ") on Xvfb " + x_server_.Display();
}

std::vector<std::string> SwayScreen::Environment() const {
  // The socket by its path: the programs' runtime folder is not sway's.
  return {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + socket_};
}

std::string SwayScreen::Ended() const {
  return "swaymsg has ended: sway's IPC is gone\n" + Log();
}

std::optional<Clock::time_point> SwayScreen::Shown(const std::string& line, pid_t pid,
                                                   const std::string& title) {
  const auto now = Clock::now();
  // The container's own keys come first: a view has no child nodes.
  if (Value(line, "pid") != std::to_string(pid)) return std::nullopt;
  const long id = std::atol(Value(line, "id").c_str());
  if (Value(line, "change") == "\"new\"") mapped_.emplace(id, now);
  const auto mapped = mapped_.find(id);
  if (mapped != mapped_.end() && Value(line, "name") == Quoted(title)) return mapped->second;
  return std::nullopt;
}

}  // namespace startup
