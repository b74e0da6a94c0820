#include "platform/desktop_session.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/wayland_platform_guess.h"

namespace {

// Whether something listens on the Unix socket at `path` (a leading '@' names
// an abstract one). The probe only connects and closes: an X server counts a
// client that never set up its connection for nothing, so it does not reset.
bool Listening(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  if (path[0] == '@') address.sun_path[0] = '\0';
  else ++length;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // no way to tell: Qt will find out
  const bool reached = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return reached;
}

// Whether something listens on `port` of this machine's loopback, by the
// names "localhost" has.
bool ListeningOnLocalhost(int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  if (getaddrinfo("localhost", std::to_string(port).c_str(), &hints, &addresses) != 0) return false;
  bool reached = false;
  for (const addrinfo* a = addresses; a != nullptr && !reached; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    reached = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    close(fd);
  }
  freeaddrinfo(addresses);
  return reached;
}

const char* Argument(int argc, char** argv, const char* option) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], option) == 0) return argv[i + 1];
    if (argv[i][0] == '-' && argv[i][1] == '-' && std::strcmp(argv[i] + 1, option) == 0)
      return argv[i + 1];
  }
  return nullptr;
}

// The X server that xcb would connect to: a local display (":N", "unix:N")
// by its socket, abstract or in /tmp/.X11-unix, and ":N" without one on TCP
// port 6000 + N of localhost, where xcb tries next; any other (a host, a
// path) is left to xcb.
bool XServerReachable(const char* display) {
  if (display == nullptr || *display == '\0') return false;
  const std::string_view name(display);
  const size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view host = name.substr(0, colon);
  if (!host.empty() && host != "unix") return true;
  std::string_view number = name.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  int n = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
  if (error != std::errc() || end != number.data() + number.size() || n < 0) return false;
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  if (Listening("@" + socket) || Listening(socket)) return true;
  return host.empty() && n <= 65535 - 6000 && ListeningOnLocalhost(6000 + n);
}

// The compositor that libwayland-client would connect to.
bool WaylandReachable() {
  if (std::getenv("WAYLAND_SOCKET") != nullptr) return true;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') name = "wayland-0";
  if (name[0] == '/') return Listening(name);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  return Listening(std::string(runtime) + "/" + name);
}

}  // namespace

bool DesktopSessionReachable(int argc, char** argv) {
  const char* display = Argument(argc, argv, "-display");
  if (display == nullptr) display = std::getenv("DISPLAY");
  const char* platforms = Argument(argc, argv, "-platform");
  if (platforms == nullptr) platforms = std::getenv("QT_QPA_PLATFORM");
  if (platforms == nullptr || *platforms == '\0')
    return XServerReachable(display) || (QtWillTryWayland(argc, argv) && WaylandReachable());
  // A list such as "wayland;xcb", each name perhaps with ":options".
  bool x = false;
  bool wayland = false;
  for (std::string_view rest(platforms); !rest.empty();) {
    const size_t end = rest.find(';');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    entry = entry.substr(0, entry.find(':'));
    if (entry.empty()) continue;
    if (entry == "xcb") x = true;
    else if (entry.starts_with("wayland")) wayland = true;
    else return true;  // a platform without a display
  }
  if (!x && !wayland) return true;
  return (x && XServerReachable(display)) || (wayland && WaylandReachable());
}

// "DISPLAY=:1" or "no DISPLAY".
static std::string Described(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? std::string(variable) + "=" + value : std::string("no ") + variable;
}

void SayNoDesktopSession(const char* program) {
  const char* slash = std::strrchr(program, '/');
  const char* name = slash ? slash + 1 : program;
  std::fprintf(stderr,
               "%s: needs a desktop session, and no X or Wayland display can be reached "
               "(%s, %s): start it from a desktop, or name the display, as in DISPLAY=:0 %s\n",
               name, Described("DISPLAY").c_str(), Described("WAYLAND_DISPLAY").c_str(), name);
}
