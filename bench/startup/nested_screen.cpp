/*
 * Turns a growing stream of bytes, from a pipe or a file, into whole lines and hands them to the
 * subclass's Shown until one yields a moment. A subclass calls Listen or Follow first, since Drain
 * and WaitForWindow both read from events_. Bytes gather in pending_, where scanned_ marks the end
 * of the lines already handed out.
 */
#include "nested_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace startup {

std::string HarnessVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0')
    Fail(std::string("no ") + name + ": run it on the test harness's screen "
         "(python3 -m harness.startup_screen)");
  return value;
}

std::string WaylandSocketPath() {
  const std::string socket = HarnessVariable("WAYLAND_DISPLAY");
  if (socket.front() == '/') return socket;
  return HarnessVariable("XDG_RUNTIME_DIR") + "/" + socket;
}

NestedWaylandScreen::~NestedWaylandScreen() {
  // After Listen both members hold the same descriptor, which must be closed only once.
  if (wake_ >= 0 && wake_ != events_) close(wake_);
  if (events_ >= 0) close(events_);
}

void NestedWaylandScreen::Listen(int fd) {
  events_ = wake_ = fd;
  fcntl(events_, F_SETFL, O_NONBLOCK);
}

void NestedWaylandScreen::Follow(const std::string& path) {
  events_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (events_ < 0) Fail("cannot read " + path);
  lseek(events_, 0, SEEK_END);
  wake_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (wake_ < 0 || inotify_add_watch(wake_, path.c_str(), IN_MODIFY) < 0)
    Fail("cannot watch " + path);
  file_ = true;
}

bool NestedWaylandScreen::ReadAvailable() {
  // Handed-out lines are dropped here, which shifts the rest to the front, so scanned_ must return
  // to 0 with them.
  pending_.erase(0, scanned_);
  scanned_ = 0;
  char buffer[65536];
  // A file's watch events are only a wake-up: taken before the file is read,
  // so that nothing written after the read is left without one.
  if (file_)
    while (read(wake_, buffer, sizeof buffer) > 0) {
    }
  for (;;) {
    const ssize_t n = read(events_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return file_;  // a pipe's writer has ended; a file has no more yet
    return errno == EAGAIN || errno == EINTR;
  }
}

void NestedWaylandScreen::Drain() {
  if (!ReadAvailable()) Fail(Ended());
  const size_t end = pending_.rfind('\n');
  // Skips whole lines only: with "ab\ncd" pending, scanned_ becomes 3 and "cd" waits for its
  // remainder.
  if (end != std::string::npos) scanned_ = end + 1;
  Forget();
}

std::optional<Clock::time_point> NestedWaylandScreen::WaitForWindow(pid_t pid,
                                                                    const std::string& title,
                                                                    Clock::time_point deadline) {
  for (;;) {
    for (size_t end; (end = pending_.find('\n', scanned_)) != std::string::npos;) {
      const std::string line = pending_.substr(scanned_, end - scanned_);
      scanned_ = end + 1;
      if (const auto shown = Shown(line, pid, title)) return shown;
    }
    // Checked after the buffered lines, so one already read still counts at the deadline. The
    // result of poll is not needed: after a timeout too, the loop reads and scans once more.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{wake_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
    if (!ReadAvailable()) Fail(Ended());
  }
}

}  // namespace startup
