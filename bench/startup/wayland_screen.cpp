#include "wayland_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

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
  std::vector<std::string> env;
  for (const std::string& e : CurrentEnvironment())
    if (e.rfind("DISPLAY=", 0) != 0 && e.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
        e.rfind("XDG_RUNTIME_DIR=", 0) != 0)
      env.push_back(e);
  env.push_back("DISPLAY=" + x_server_.Display());
  env.push_back("XDG_RUNTIME_DIR=" + runtime_dir_);
  weston_ = Spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--no-config",
                   std::string("--socket=") + kSocket, "--idle-time=0", "--width=1024",
                   "--height=768", "--logger-scopes=log,proto"},
                  env, fds[1]);
  close(fds[1]);
  log_ = fds[0];
  fcntl(log_, F_SETFL, O_NONBLOCK);
  // Ready once its shell is: the shell client says so.
  std::string log;
  const bool ready = ReadUntil(log_, Clock::now() + std::chrono::seconds(20), &log,
                               [](const std::string& s) {
                                 return s.find("desktop_ready()") != std::string::npos;
                               });
  if (!ready) {
    Stop(weston_);
    close(log_);
    Fail("Weston did not start on " + x_server_.Display() + "; it said:\n" +
         log.substr(log.size() > 2000 ? log.size() - 2000 : 0));
  }
}

WaylandScreen::~WaylandScreen() {
  Stop(weston_);
  close(log_);
}

std::string WaylandScreen::Name() const {
  return std::string("Weston (") + kSocket + ") on Xvfb " + x_server_.Display();
}

std::vector<std::string> WaylandScreen::Environment() const {
  return {"QT_QPA_PLATFORM=wayland", std::string("WAYLAND_DISPLAY=") + kSocket,
          "XDG_RUNTIME_DIR=" + runtime_dir_};
}

bool WaylandScreen::ReadAvailable() {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(log_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
  }
}

void WaylandScreen::Drain() {
  if (!ReadAvailable()) Fail("Weston has ended");
  const size_t end = pending_.rfind('\n');
  if (end != std::string::npos) pending_.erase(0, end + 1);
  clients_.clear();
}

bool WaylandScreen::Mapped(const std::string& line, const std::string& title) {
  // "[time][proto] client 0x55d1 rq wl_surface@16.commit()"
  const std::string client_id = Between(line, "][proto] client ", ' ');
  const size_t request = line.find(" rq ");
  if (client_id.empty() || request == std::string::npos) return false;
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
    client.buffer_attached[object] = call.find(".attach(nil") == std::string::npos;
  } else if (call.find(".commit()") != std::string::npos) {
    const bool with_buffer = client.buffer_attached[object];
    client.buffer_attached[object] = false;
    return with_buffer && client.titled.count(object) > 0;
  }
  return false;
}

std::optional<Clock::time_point> WaylandScreen::WaitForWindow(pid_t, const std::string& title,
                                                              Clock::time_point deadline) {
  size_t scanned = 0;
  for (;;) {
    for (size_t end; (end = pending_.find('\n', scanned)) != std::string::npos;) {
      const std::string line = pending_.substr(scanned, end - scanned);
      scanned = end + 1;
      if (Mapped(line, title)) {
        const auto now = Clock::now();
        pending_.erase(0, scanned);
        return now;
      }
    }
    pending_.erase(0, scanned);
    scanned = 0;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{log_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
    if (!ReadAvailable()) Fail("Weston has ended");
  }
}

}  // namespace startup
