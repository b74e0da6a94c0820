/*
 * Works out from Weston's protocol log which surface carries the wanted title, and takes the
 * moment when a buffer is committed on it. Shown gets the log line by line and keeps its state per
 * client, as object ids are unique only within one client. The requests build on each other: a
 * role is tied to a surface, the title marks that surface, then attach and commit decide.
 */
#include "wayland_screen.h"

namespace startup {
namespace {

// The text between `open` and the next `close` in `line` after `from`.
std::string Between(const std::string& line, const std::string& open, char close,
                    size_t from = 0) {
  const size_t start = line.find(open, from);
  if (start == std::string::npos) return {};
  const size_t begin = start + open.size();
  const size_t end = line.find(close, begin);
  return end == std::string::npos ? std::string() : line.substr(begin, end - begin);
}

}  // namespace

WaylandScreen::WaylandScreen() : socket_(WaylandSocketPath()) {
  Follow(HarnessVariable("HARNESS_COMPOSITOR_LOG"));
}

std::string WaylandScreen::Name() const { return "Weston (" + socket_ + ")"; }

std::vector<std::string> WaylandScreen::Environment() const {
  return {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + socket_};
}

std::optional<Clock::time_point> WaylandScreen::Shown(const std::string& line, pid_t,
                                                      const std::string& title) {
  // "[time][proto] client 0x55d1 rq wl_surface@16.commit()"
  const std::string client_id = Between(line, "][proto] client ", ' ');
  const size_t request = line.find(" rq ");
  if (client_id.empty() || request == std::string::npos) return std::nullopt;
  const std::string call = line.substr(request + 4);
  Client& client = clients_[client_id];
  const std::string object = call.substr(0, call.find('.'));

  if (call.find(".get_xdg_surface(") != std::string::npos) {
    const std::string role = Between(call, "new id ", ',');
    client.surface_of_role[role] = Between(call, ", ", ')');
  } else if (call.find(".get_toplevel(") != std::string::npos) {
    // The toplevel inherits the surface of its xdg_surface, because set_title names only the
    // toplevel.
    client.surface_of_role[Between(call, "new id ", ')')] = client.surface_of_role[object];
  } else if (call.find(".set_title(\"" + title + "\")") != std::string::npos) {
    client.titled.insert(client.surface_of_role[object]);
  } else if (call.find(".attach(") != std::string::npos) {
    client.buffer_attached[object] = call.find(".attach(nil") == std::string::npos;
  } else if (call.find(".commit()") != std::string::npos) {
    const bool with_buffer = client.buffer_attached[object];
    // A commit uses up the attached buffer, so a later commit without a new attach does not count
    // as showing the window.
    client.buffer_attached[object] = false;
    if (with_buffer && client.titled.count(object) > 0) return Clock::now();
  }
  return std::nullopt;
}

}  // namespace startup
