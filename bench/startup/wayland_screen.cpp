/*
 * Runs a private Weston inside the Xvfb of x_server_ and learns from Weston's protocol log when a
 * window is mapped. The constructor gives Weston the write end of a pipe, hands the read end to
 * Listen and returns only once the desktop shell is up. Shown then takes the log a line at a time
 * and gathers, for each client, which surface belongs to which role object, until a titled surface
 * commits a buffer. Environment points programs at the same socket and runtime folder that Weston
 * was given.
 */
#include "wayland_screen.h"

#include <fcntl.h>
#include <unistd.h>

namespace startup {
namespace {

constexpr const char* kSocket = "wayland-bench";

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

WaylandScreen::WaylandScreen(const std::string& runtime_dir) : runtime_dir_(runtime_dir) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
  // Room for what Weston logs while nobody reads: a full pipe would stop it.
  fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
  // The inherited values are removed before the new ones go in, so Weston opens its window on the
  // private Xvfb and not on the caller's desktop.
  std::vector<std::string> env =
      EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"});
  env.push_back("DISPLAY=" + x_server_.Display());
  env.push_back("XDG_RUNTIME_DIR=" + runtime_dir_);
  weston_ = Spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--no-config",
                   std::string("--socket=") + kSocket, "--idle-time=0", "--width=1024",
                   "--height=768", "--logger-scopes=log,proto"},
                  env, fds[1]);
  // Weston holds its own copy; while this one stayed open, the read end could not see end of file
  // after Weston exits.
  close(fds[1]);
  Listen(fds[0]);
  // Ready once its shell is: the shell client says so.
  std::string log;
  const bool ready = ReadUntil(fds[0], Clock::now() + std::chrono::seconds(20), &log,
                               [](const std::string& s) {
                                 return s.find("desktop_ready()") != std::string::npos;
                               });
  if (!ready) {
    Stop(weston_);
    // Only the last 2000 bytes are quoted: a log of 5000 bytes is cut at offset 3000, a shorter
    // one is shown whole.
    Fail("Weston did not start on " + x_server_.Display() + "; it said:\n" +
         log.substr(log.size() > 2000 ? log.size() - 2000 : 0));
  }
}

WaylandScreen::~WaylandScreen() { Stop(weston_); }

std::string WaylandScreen::Name() const {
  return std::string("Weston (") + kSocket + ") on Xvfb " + x_server_.Display();
}

std::vector<std::string> WaylandScreen::Environment() const {
  return {"QT_QPA_PLATFORM=wayland", std::string("WAYLAND_DISPLAY=") + kSocket,
          "XDG_RUNTIME_DIR=" + runtime_dir_};
}

// Follows the chain from title back to surface. With the names of the header's example,
// get_xdg_surface stores xdg_surface@5 -> wl_surface@3, get_toplevel passes that surface on to the
// new toplevel, and set_title on the toplevel marks wl_surface@3 as titled.
std::optional<Clock::time_point> WaylandScreen::Shown(const std::string& line, pid_t,
                                                      const std::string& title) {
  // "[time][proto] client 0x55d1 rq wl_surface@16.commit()"
  const std::string client_id = Between(line, "][proto] client ", ' ');
  const size_t request = line.find(" rq ");
  // Lines that are not client requests stop here, before clients_ gains an entry for them.
  if (client_id.empty() || request == std::string::npos) return std::nullopt;
  const std::string call = line.substr(request + 4);
  Client& client = clients_[client_id];
  const std::string object = call.substr(0, call.find('.'));

  if (call.find(".get_xdg_surface(") != std::string::npos) {
    const std::string role = Between(call, "new id ", ',');
    client.surface_of_role[role] = Between(call, ", ", ')');
  } else if (call.find(".get_toplevel(") != std::string::npos) {
    client.surface_of_role[Between(call, "new id ", ')')] = client.surface_of_role[object];
  } else if (call.find(".set_title(\"" + title + "\")") != std::string::npos) {
    client.titled.insert(client.surface_of_role[object]);
  } else if (call.find(".attach(") != std::string::npos) {
    // Attaching nil takes the buffer away, so the commit that follows shows nothing.
    client.buffer_attached[object] = call.find(".attach(nil") == std::string::npos;
  } else if (call.find(".commit()") != std::string::npos) {
    const bool with_buffer = client.buffer_attached[object];
    // A commit uses up the attached buffer. A later commit counts only after another attach, and a
    // commit made before the first buffer never does.
    client.buffer_attached[object] = false;
    if (with_buffer && client.titled.count(object) > 0) return Clock::now();
  }
  return std::nullopt;
}

}  // namespace startup
