/*
 * Watches an X display for the mapping of a window with a given process id and title. The
 * constructor selects substructure events on the root window, so that maps of its children arrive
 * on this connection. Drain empties the queue before a launch, and WaitForWindow then checks the
 * properties of each mapped window.
 */
#include "x11_screen.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <cstdlib>

namespace startup {

X11Screen::X11Screen() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') Fail("no DISPLAY: run it on the test harness's screen");
  name_ = name;
  // Xlib's default handler ends the process on an error, such as reading a property of a window
  // already destroyed.
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // windows come and go
  display_ = XOpenDisplay(name);
  if (display_ == nullptr) Fail("cannot open display " + name_);
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, True);
  pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
  name_atom_ = XInternAtom(display_, "_NET_WM_NAME", False);
  utf8_atom_ = XInternAtom(display_, "UTF8_STRING", False);
}

X11Screen::~X11Screen() { XCloseDisplay(display_); }

std::vector<std::string> X11Screen::Environment() const {
  return {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + name_};
}

void X11Screen::Drain() {
  // The round trip brings in events the server has already sent, so that the loop below discards
  // them too.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
  }
}

std::optional<Clock::time_point> X11Screen::WaitForWindow(pid_t pid, const std::string& title,
                                                          Clock::time_point deadline) {
  for (;;) {
    // Xlib may hold events it has already read from the socket, for which poll would not wake, so
    // its queue is emptied before waiting.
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
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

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
  // Xlib hands over 32-bit items as unsigned long, even where that is 64 bits wide.
  if (actual_type == XA_CARDINAL && format == 32 && count >= 1)
    value = std::to_string(*reinterpret_cast<unsigned long*>(data));
  else if (format == 8)
    value.assign(reinterpret_cast<char*>(data), count);
  XFree(data);
  return value;
}

}  // namespace startup
