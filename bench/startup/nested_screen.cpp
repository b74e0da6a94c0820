/*
 * Turns a pipe of text lines into the moments at which windows appear. Bytes gather in pending_,
 * and scanned_ marks where the lines not yet looked at begin, so a half-arrived line waits for its
 * rest. Listen must come first; Drain then discards old lines before a launch, and WaitForWindow
 * hands each later one to Shown.
 */
#include "nested_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace startup {

NestedWaylandScreen::~NestedWaylandScreen() {
  if (events_ >= 0) close(events_);
}

void NestedWaylandScreen::Listen(int fd) {
  events_ = fd;
  fcntl(events_, F_SETFL, O_NONBLOCK);
}

bool NestedWaylandScreen::ReadAvailable() {
  pending_.erase(0, scanned_);
  scanned_ = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(events_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    // An empty pipe or an interrupted read leaves the pipe usable; a read of 0 means its writers
    // have closed it.
    return n < 0 && (errno == EAGAIN || errno == EINTR);
  }
}

void NestedWaylandScreen::Drain() {
  if (!ReadAvailable()) Fail(Ended());
  const size_t end = pending_.rfind('\n');
  if (end != std::string::npos) scanned_ = end + 1;
  Forget();
}

std::optional<Clock::time_point> NestedWaylandScreen::WaitForWindow(pid_t pid,
                                                                    const std::string& title,
                                                                    Clock::time_point deadline) {
  for (;;) {
    // Lines already buffered are examined before the deadline is checked.
    for (size_t end; (end = pending_.find('\n', scanned_)) != std::string::npos;) {
      const std::string line = pending_.substr(scanned_, end - scanned_);
      scanned_ = end + 1;
      if (const auto shown = Shown(line, pid, title)) return shown;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{events_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
    if (!ReadAvailable()) Fail(Ended());
  }
}

}  // namespace startup
