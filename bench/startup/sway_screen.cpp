#include "sway_screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

namespace startup {
namespace {

// One line of `swaymsg -m -r` (one JSON event a line), or a discarded value
// for a line that is no JSON object.
nlohmann::json Event(const std::string& line) {
  nlohmann::json event = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  return event.is_object() ? event : nlohmann::json(nlohmann::json::value_t::discarded);
}

// The member `key` of `object` where it is of the type asked for, else
// `otherwise`.
template <typename T>
T Member(const nlohmann::json& object, const char* key, T otherwise) {
  const auto found = object.find(key);
  if (found == object.end()) return otherwise;
  if constexpr (std::is_same_v<T, std::string>) {
    return found->is_string() ? found->template get<T>() : otherwise;
  } else if constexpr (std::is_same_v<T, bool>) {
    return found->is_boolean() ? found->template get<T>() : otherwise;
  } else {
    return found->is_number_integer() ? found->template get<T>() : otherwise;
  }
}

// Whether the text ends with the first tick of a subscription.
bool Subscribed(const std::string& said) {
  if (said.empty() || said.back() != '\n') return false;
  const size_t start = said.rfind('\n', said.size() - 2);
  const nlohmann::json event = Event(said.substr(start == std::string::npos ? 0 : start + 1));
  return !event.is_discarded() && Member(event, "first", false);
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
      ReadUntil(fds[0], Clock::now() + std::chrono::seconds(20), &said, Subscribed);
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
  const nlohmann::json event = Event(line);
  if (event.is_discarded() || !event.contains("container")) return std::nullopt;
  const nlohmann::json& container = event["container"];
  if (Member(container, "pid", pid_t{-1}) != pid) return std::nullopt;
  const long id = Member(container, "id", -1L);
  if (Member(event, "change", std::string()) == "new") mapped_.emplace(id, now);
  const auto mapped = mapped_.find(id);
  if (mapped != mapped_.end() && Member(container, "name", std::string()) == title) {
    return mapped->second;
  }
  return std::nullopt;
}

}  // namespace startup
