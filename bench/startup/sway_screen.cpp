#include "sway_screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace startup {
namespace {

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

}  // namespace

SwayScreen::SwayScreen() : socket_(WaylandSocketPath()) {
  const std::string ipc = HarnessVariable("SWAYSOCK");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
  // Raw: one event a line. Subscribing to ticks too makes sway answer at
  // once with a first tick, which says the subscription holds.
  swaymsg_ = Spawn({"swaymsg", "-s", ipc, "-m", "-r", "-t", "subscribe", "[\"window\",\"tick\"]"},
                   CurrentEnvironment(), -1, fds[1]);
  close(fds[1]);
  Listen(fds[0]);
  std::string said;
  const bool subscribed =
      ReadUntil(fds[0], Clock::now() + std::chrono::seconds(20), &said, [](const std::string& s) {
        return s.find("\"first\": true") != std::string::npos && s.back() == '\n';
      });
  if (!subscribed) {
    Stop(swaymsg_);
    Fail("swaymsg could not subscribe to sway's window events: " + said);
  }
}

SwayScreen::~SwayScreen() { Stop(swaymsg_); }

std::string SwayScreen::Name() const { return "sway (" + socket_ + ")"; }

std::vector<std::string> SwayScreen::Environment() const {
  // The socket by its path: the programs' runtime folder is not sway's.
  return {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + socket_};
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
