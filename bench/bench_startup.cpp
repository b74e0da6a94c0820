// Start-up time and resident memory of the calculator against a minimal Qt
// Widgets program (minimal_window), measured side by side in one run on one
// private X server.
//
// For each launch: the time from just before the program is spawned to the
// moment its main window is mapped (a MapNotify on the root window for a
// window whose _NET_WM_PID is the child's) and the CPU time that the process
// had used by then; after the window has been idle for a while, the resident
// set (VmRSS) and the CPU time used in all. On a busy machine the CPU time to
// the map is the steadier figure: waiting for a processor does not count. The two programs are launched alternately, in turns that
// swap which goes first, after a few warm-up rounds that are not counted.
// Medians are compared: the calculator should stay within 1.15 times the
// minimal program on both start-up time and memory.
//
// Usage: bench_startup [--runs N] [--warmup N] [--idle-ms MS]
//                      [--dentaku PATH] [--minimal PATH]
// Exits 1 when a ratio is over the limit, 2 on a failure to measure.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kLimit = 1.15;
constexpr auto kMapTimeout = std::chrono::seconds(20);

struct Options {
  int runs = 20;
  int warmup = 2;
  int idle_ms = 500;
  std::string dentaku = DENTAKU_PATH;
  std::string minimal = MINIMAL_WINDOW_PATH;
};

struct Program {
  std::string label;
  std::string path;
  std::string title;  // of its main window
};

struct Sample {
  double map_ms;
  double cpu_to_map_ms;
  double rss_kib;
  double rss_anon_kib;
  double rss_file_kib;
  double cpu_ms;
};

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// Descriptors opened without O_CLOEXEC are inherited.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) Fail("cannot start " + args[0] + ": " + std::strerror(error));
  return pid;
}

// Ends a child and its process group; returns its CPU time in milliseconds.
double Stop(pid_t pid) {
  kill(-pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (Clock::now() > deadline) {
      kill(-pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Xvfb on a display number of its own choosing.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
    // Only the write end reaches Xvfb.
    fcntl(fds[1], F_SETFD, 0);
    pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                  "-dpi", "96", "-nolisten", "tcp"},
                 CurrentEnvironment());
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (number.empty() || number.back() != '\n') {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd p{fds[0], POLLIN, 0};
      char buffer[32];
      ssize_t got = 0;
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
          (got = read(fds[0], buffer, sizeof buffer)) <= 0) {
        close(fds[0]);
        Stop(pid_);
        Fail("Xvfb did not report its display number");
      }
      number.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    number.pop_back();
    name_ = ":" + number;
  }
  ~XServer() { Stop(pid_); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& Name() const { return name_; }

  static std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    return env;
  }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// Watches the root window for top-level windows being mapped.
class MapWatcher {
 public:
  explicit MapWatcher(const std::string& display) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows come and go
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) Fail("cannot open display " + display);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, True);
    pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
    name_atom_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8_atom_ = XInternAtom(display_, "UTF8_STRING", False);
  }
  ~MapWatcher() { XCloseDisplay(display_); }
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  // Waits for the window called `title` of process `pid` to be mapped and
  // returns the moment its MapNotify was read.
  std::optional<Clock::time_point> WaitForMap(pid_t pid, const std::string& title) {
    const auto deadline = Clock::now() + kMapTimeout;
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != MapNotify) continue;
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

  void Drain() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

 private:
  // A CARDINAL as decimal text, or a string property as it is.
  std::string Property(Window window, Atom property, Atom type) {
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, property, 0, 1024, False, type, &actual_type,
                           &format, &count, &after, &data) != Success ||
        data == nullptr)
      return {};
    std::string value;
    if (actual_type == XA_CARDINAL && format == 32 && count >= 1)
      value = std::to_string(*reinterpret_cast<unsigned long*>(data));
    else if (format == 8)
      value.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return value;
  }

  Display* display_ = nullptr;
  Atom pid_atom_, name_atom_, utf8_atom_;
};

// CPU time of all the process's threads so far, from the scheduler's
// statistics (nanoseconds on a processor, the first field).
double CpuMs(pid_t pid) {
  double ns = 0;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double on_cpu = 0;
    if (schedstat >> on_cpu) ns += on_cpu;
  }
  if (error) Fail("cannot read the threads of process " + std::to_string(pid));
  return ns / 1e6;
}

// The kibibytes of the given fields of /proc/PID/status.
std::vector<double> StatusFields(pid_t pid, const std::vector<std::string>& names) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::vector<double> values(names.size(), -1);
  std::string line;
  while (std::getline(status, line)) {
    for (size_t i = 0; i < names.size(); ++i)
      if (line.rfind(names[i] + ":", 0) == 0) values[i] = std::atof(line.c_str() + names[i].size() + 1);
  }
  for (size_t i = 0; i < names.size(); ++i)
    if (values[i] < 0) Fail("no " + names[i] + " for process " + std::to_string(pid));
  return values;
}

Sample Launch(const Program& program, const std::vector<std::string>& env, MapWatcher& watcher,
              int idle_ms) {
  watcher.Drain();
  const auto start = Clock::now();
  const pid_t pid = Spawn({program.path}, env);
  const auto mapped = watcher.WaitForMap(pid, program.title);
  if (!mapped) {
    Stop(pid);
    Fail(program.label + ": no window \"" + program.title + "\" within " +
         std::to_string(kMapTimeout.count()) + " s");
  }
  const double cpu_to_map_ms = CpuMs(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != 0) Fail(program.label + " ended by itself");
  const std::vector<double> rss = StatusFields(pid, {"VmRSS", "RssAnon", "RssFile"});
  const double cpu_ms = Stop(pid);
  return {std::chrono::duration<double, std::milli>(*mapped - start).count(), cpu_to_map_ms,
          rss[0], rss[1], rss[2], cpu_ms};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class Field>
std::vector<double> Column(const std::vector<Sample>& samples, Field field) {
  std::vector<double> column;
  for (const Sample& s : samples) column.push_back(s.*field);
  return column;
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Fail("missing value after " + arg);
    const char* value = argv[++i];
    if (arg == "--runs") options.runs = std::atoi(value);
    else if (arg == "--warmup") options.warmup = std::atoi(value);
    else if (arg == "--idle-ms") options.idle_ms = std::atoi(value);
    else if (arg == "--dentaku") options.dentaku = value;
    else if (arg == "--minimal") options.minimal = value;
    else Fail("unknown option " + arg);
  }
  if (options.runs < 1 || options.warmup < 0 || options.idle_ms < 0) Fail("bad counts");
  return options;
}

int Run(const Options& options) {
  const std::vector<Program> programs = {
      {"dentaku", options.dentaku, "Form1"},
      {"minimal", options.minimal, "Minimal window"},
  };
  char runtime_template[] = "/tmp/bench-startup-XXXXXX";
  const char* runtime_dir = mkdtemp(runtime_template);
  if (runtime_dir == nullptr) Fail("mkdtemp");

  int result = 0;
  {
    XServer server;
    std::vector<std::string> env;
    for (const std::string& e : XServer::CurrentEnvironment())
      if (e.rfind("QT_", 0) != 0 && e.rfind("DISPLAY=", 0) != 0 &&
          e.rfind("WAYLAND_DISPLAY=", 0) != 0 && e.rfind("LC_ALL=", 0) != 0 &&
          e.rfind("XDG_RUNTIME_DIR=", 0) != 0)
        env.push_back(e);
    for (const char* e : {"QT_QPA_PLATFORM=xcb", "LC_ALL=C.UTF-8"}) env.emplace_back(e);
    env.push_back("DISPLAY=" + server.Name());
    env.push_back(std::string("XDG_RUNTIME_DIR=") + runtime_dir);

    MapWatcher watcher(server.Name());
    std::vector<std::vector<Sample>> samples(programs.size());
    for (int round = 0; round < options.warmup + options.runs; ++round) {
      for (size_t k = 0; k < programs.size(); ++k) {
        const size_t which = round % 2 == 0 ? k : programs.size() - 1 - k;
        const Sample sample = Launch(programs[which], env, watcher, options.idle_ms);
        if (round >= options.warmup) samples[which].push_back(sample);
      }
    }

    std::printf("start-up on Xvfb %s: %d launches of each, alternating, after %d warm-up "
                "rounds; memory after %d ms idle\n\n",
                server.Name().c_str(), options.runs, options.warmup, options.idle_ms);
    std::printf("%-22s %10s %10s %10s\n", "medians", programs[0].label.c_str(),
                programs[1].label.c_str(), "ratio");
    struct Row {
      const char* name;
      double Sample::*field;
      double scale;
      const char* unit;
      bool limited;
    };
    const Row rows[] = {
        {"time to map", &Sample::map_ms, 1, "ms", true},
        {"  CPU time to map", &Sample::cpu_to_map_ms, 1, "ms", false},
        {"resident (VmRSS)", &Sample::rss_kib, 1.0 / 1024, "MiB", true},
        {"  anonymous", &Sample::rss_anon_kib, 1.0 / 1024, "MiB", false},
        {"  file-backed", &Sample::rss_file_kib, 1.0 / 1024, "MiB", false},
        {"CPU time in all", &Sample::cpu_ms, 1, "ms", false},
    };
    for (const Row& row : rows) {
      double medians[2];
      std::printf("%-18s %3s", row.name, row.unit);
      for (size_t k = 0; k < 2; ++k) {
        const std::vector<double> column = Column(samples[k], row.field);
        medians[k] = Median(column) * row.scale;
        std::printf(" %10.1f", medians[k]);
      }
      const double ratio = medians[0] / medians[1];
      const bool over = row.limited && ratio > kLimit;
      if (over) result = 1;
      std::printf(" %10.3f  %s\n", ratio,
                  row.limited ? (over ? "OVER the limit of 1.15" : "within 1.15") : "");
    }
    std::printf("\nspread (min..max):\n");
    for (size_t k = 0; k < 2; ++k) {
      const auto map = Column(samples[k], &Sample::map_ms);
      const auto rss = Column(samples[k], &Sample::rss_kib);
      std::printf("  %-8s time %.1f..%.1f ms, VmRSS %.1f..%.1f MiB\n", programs[k].label.c_str(),
                  *std::min_element(map.begin(), map.end()), *std::max_element(map.begin(), map.end()),
                  *std::min_element(rss.begin(), rss.end()) / 1024,
                  *std::max_element(rss.begin(), rss.end()) / 1024);
    }
  }
  rmdir(runtime_dir);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(Parse(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_startup: %s\n", error.what());
    return 2;
  }
}
