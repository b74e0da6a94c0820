/*
 * Starts a private Xvfb and reports when a given program's window appears on it. XServer learns
 * the display number through a pipe; X11Screen connects to that display and asks for map events on
 * the root window. Drain throws away events left from before, and WaitForWindow then reads new
 * ones until process id and title both match. The connection is closed before server_ is destroyed
 * and stops Xvfb.
 */
#include "x11_screen.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace startup {

XServer::XServer() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
  fcntl(fds[1], F_SETFD, 0);  // only the write end reaches Xvfb
  // -noreset: a server that resets as its last client leaves drops the
  // clients it has accepted but not yet set up.
  pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                "-dpi", "96", "-nolisten", "tcp", "-noreset"},
               CurrentEnvironment());
  close(fds[1]);
  std::string number;
  // The newline marks the number as complete: without waiting for it, a partial read of "12" could
  // be taken for display 1.
  const bool told = ReadUntil(fds[0], Clock::now() + std::chrono::seconds(15), &number,
                              [](const std::string& s) { return !s.empty() && s.back() == '\n'; });
  close(fds[0]);
  if (!told) {
    Stop(pid_);
    Fail("Xvfb did not report its display number");
  }
  number.pop_back();
  display_ = ":" + number;
}

XServer::~XServer() { Stop(pid_); }

X11Screen::X11Screen() {
  // Xlib's default handler ends the process on an error, such as asking for a property of a window
  // already destroyed. This one holds for the whole process.
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // windows come and go
  display_ = XOpenDisplay(server_.Display().c_str());
  if (display_ == nullptr) Fail("cannot open display " + server_.Display());
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // The round trip makes sure the server has the event selection before any program starts; True
  // discards what is queued so far.
  XSync(display_, True);
  pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
  name_atom_ = XInternAtom(display_, "_NET_WM_NAME", False);
  utf8_atom_ = XInternAtom(display_, "UTF8_STRING", False);
}

X11Screen::~X11Screen() { XCloseDisplay(display_); }

std::vector<std::string> X11Screen::Environment() const {
  return {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server_.Display()};
}

void X11Screen::Drain() {
  // The round trip brings in the events the server has already sent, so the loop can discard them
  // too.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
  }
}

std::optional<Clock::time_point> X11Screen::WaitForWindow(pid_t pid, const std::string& title,
                                                          Clock::time_point deadline) {
  for (;;) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != MapNotify) continue;
      // Taken before the property requests, whose round trips would otherwise add to the measured
      // time.
      const auto now = Clock::now();
      const Window window = event.xmap.window;
      if (Property(window, pid_atom_, XA_CARDINAL) == std::to_string(pid) &&
          Property(window, name_atom_, utf8_atom_) == title)
        return now;
    }
    // Polling is right only now that XPending has found nothing: events already in Xlib's queue
    // would not make the socket readable.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

// Returns empty text when the property is missing or the request fails, which matches no process
// id. The length of 1024 counts 32-bit units, so at most 4096 bytes are read.
std::string X11Screen::Property(Window window, Atom property, Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, property, 0, 1024, False, type, &actual_type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr)
    return {};
  std::string value;
  // Xlib hands out 32-bit items as an array of long, even where long has 64 bits.
  if (actual_type == XA_CARDINAL && format == 32 && count >= 1)
    value = std::to_string(*reinterpret_cast<unsigned long*>(data));
  else if (format == 8)
    value.assign(reinterpret_cast<char*>(data), count);
  XFree(data);
  return value;
}

}  // namespace startup
