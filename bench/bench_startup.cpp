// Start-up time and resident memory of the calculator against a minimal Qt
// Widgets program (minimal_window), measured side by side in one run on one
// private display server that the test harness starts and this runs on
// (python3 -m harness.startup_screen --screen x11|weston|sway -- bench_startup
// ...; scripts/bench-startup does it): Xvfb for Qt's xcb platform, or a
// Weston or a sway nested in Xvfb for its wayland platform
// (startup/*_screen.h say how each sees the window appear).
//
// For each launch: the time from just before the program is spawned to the
// moment its main window is shown, and the CPU time that the process had used
// by then; after the window has been idle for a while, the resident set
// (VmRSS), its peak so far (VmHWM) and the CPU time used in all. On a busy machine the CPU time to the
// window is the steadier figure: waiting for a processor does not count. The
// two programs are launched alternately, in turns that swap which goes first,
// after a few warm-up rounds that are not counted. Medians are compared: the
// calculator should stay within 1.10 times the minimal program on start-up
// time, CPU time to the window and memory.
//
// Usage: bench_startup [--platform xcb|wayland] [--compositor weston|sway]
//                      [--locale NAME] [--runs N] [--warmup N] [--idle-ms MS]
//                      [--dentaku PATH] [--minimal PATH] [--accessibility on|off]
// --compositor chooses the Wayland compositor (Weston unless given): sway
// draws title bars for its clients (the decoration protocol), Weston does not.
// The programs run with LC_ALL set to the locale (C.UTF-8 unless given): a
// Japanese one makes the calculator load its catalogue. --accessibility on
// turns Qt's accessibility bridge on in both, on the session's accessibility
// bus (the harness's screen with --accessibility has one).
// Exits 1 when a ratio is over the limit, 2 on a failure to measure.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "startup/process.h"
#include "startup/sway_screen.h"
#include "startup/wayland_screen.h"
#include "startup/x11_screen.h"

namespace startup {
namespace {

constexpr double kLimit = 1.10;
constexpr auto kWindowTimeout = std::chrono::seconds(20);

struct Options {
  std::string platform = "xcb";
  std::string compositor = "weston";
  std::string locale = "C.UTF-8";
  int runs = 20;
  int warmup = 2;
  int idle_ms = 500;
  bool accessibility = false;
  std::string dentaku = DENTAKU_PATH;
  std::string minimal = MINIMAL_WINDOW_PATH;
};

struct Program {
  std::string label;
  std::string path;
  std::string title;  // of its main window
};

struct Sample {
  double window_ms;
  double cpu_to_window_ms;
  double rss_kib;
  double peak_rss_kib;
  double rss_anon_kib;
  double rss_file_kib;
  double cpu_ms;
};

Sample Launch(const Program& program, const std::vector<std::string>& env, Screen& screen,
              int idle_ms) {
  screen.Drain();
  const auto start = Clock::now();
  const pid_t pid = Spawn({program.path}, env);
  const auto shown = screen.WaitForWindow(pid, program.title, start + kWindowTimeout);
  if (!shown) {
    Stop(pid);
    Fail(program.label + ": no window \"" + program.title + "\" within " +
         std::to_string(kWindowTimeout.count()) + " s");
  }
  const double cpu_to_window_ms = CpuMs(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != 0) Fail(program.label + " ended by itself");
  const std::vector<double> rss = StatusFields(pid, {"VmRSS", "VmHWM", "RssAnon", "RssFile"});
  const double cpu_ms = Stop(pid);
  return {std::chrono::duration<double, std::milli>(*shown - start).count(), cpu_to_window_ms,
          rss[0], rss[1], rss[2], rss[3], cpu_ms};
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
    if (arg == "--platform") options.platform = value;
    else if (arg == "--compositor") options.compositor = value;
    else if (arg == "--locale") options.locale = value;
    else if (arg == "--runs") options.runs = std::atoi(value);
    else if (arg == "--warmup") options.warmup = std::atoi(value);
    else if (arg == "--idle-ms") options.idle_ms = std::atoi(value);
    else if (arg == "--accessibility") options.accessibility = std::string(value) == "on";
    else if (arg == "--dentaku") options.dentaku = value;
    else if (arg == "--minimal") options.minimal = value;
    else Fail("unknown option " + arg);
  }
  if (options.accessibility && std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
    Fail("--accessibility on needs a session bus: run it on the harness's screen");
  if (options.runs < 1 || options.warmup < 0 || options.idle_ms < 0) Fail("bad counts");
  if (options.platform != "xcb" && options.platform != "wayland")
    Fail("unknown platform " + options.platform + " (xcb or wayland)");
  if (options.compositor != "weston" && options.compositor != "sway")
    Fail("unknown compositor " + options.compositor + " (weston or sway)");
  if (options.compositor != "weston" && options.platform != "wayland")
    Fail("--compositor is for --platform wayland");
  return options;
}

// Prints the medians and their ratios; true when a limited one is over.
bool Report(const std::vector<Program>& programs, const std::vector<std::vector<Sample>>& samples) {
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
      {"time to window", &Sample::window_ms, 1, "ms", true},
      {"  CPU time by then", &Sample::cpu_to_window_ms, 1, "ms", true},
      {"resident (VmRSS)", &Sample::rss_kib, 1.0 / 1024, "MiB", true},
      {"  peak (VmHWM)", &Sample::peak_rss_kib, 1.0 / 1024, "MiB", false},
      {"  anonymous", &Sample::rss_anon_kib, 1.0 / 1024, "MiB", false},
      {"  file-backed", &Sample::rss_file_kib, 1.0 / 1024, "MiB", false},
      {"CPU time in all", &Sample::cpu_ms, 1, "ms", false},
  };
  bool over_any = false;
  for (const Row& row : rows) {
    double medians[2];
    std::printf("%-18s %3s", row.name, row.unit);
    for (size_t k = 0; k < 2; ++k) {
      medians[k] = Median(Column(samples[k], row.field)) * row.scale;
      std::printf(" %10.1f", medians[k]);
    }
    const double ratio = medians[0] / medians[1];
    const bool over = row.limited && ratio > kLimit;
    over_any = over_any || over;
    std::printf(" %10.3f  %s\n", ratio,
                row.limited ? (over ? "OVER the limit of 1.10" : "within 1.10") : "");
  }
  std::printf("\nspread (min..max):\n");
  for (size_t k = 0; k < 2; ++k) {
    const auto time = Column(samples[k], &Sample::window_ms);
    const auto cpu = Column(samples[k], &Sample::cpu_to_window_ms);
    const auto rss = Column(samples[k], &Sample::rss_kib);
    std::printf("  %-8s time %.1f..%.1f ms, CPU %.1f..%.1f ms, VmRSS %.1f..%.1f MiB\n",
                programs[k].label.c_str(), *std::min_element(time.begin(), time.end()),
                *std::max_element(time.begin(), time.end()),
                *std::min_element(cpu.begin(), cpu.end()),
                *std::max_element(cpu.begin(), cpu.end()),
                *std::min_element(rss.begin(), rss.end()) / 1024,
                *std::max_element(rss.begin(), rss.end()) / 1024);
  }
  return over_any;
}

int Run(const Options& options) {
  const std::vector<Program> programs = {
      {"dentaku", options.dentaku, "Form1"},
      {"minimal", options.minimal, "Minimal window"},
  };
  char runtime_template[] = "/tmp/bench-startup-XXXXXX";
  const char* runtime_dir = mkdtemp(runtime_template);
  if (runtime_dir == nullptr) Fail("mkdtemp");

  bool over = false;
  try {
    std::unique_ptr<Screen> screen;
    if (options.platform == "wayland" && options.compositor == "sway")
      screen = std::make_unique<SwayScreen>();
    else if (options.platform == "wayland")
      screen = std::make_unique<WaylandScreen>();
    else
      screen = std::make_unique<X11Screen>();
    std::vector<std::string> env;
    for (const std::string& e : CurrentEnvironment())
      if (e.rfind("QT_", 0) != 0 && e.rfind("DISPLAY=", 0) != 0 &&
          e.rfind("WAYLAND_DISPLAY=", 0) != 0 && e.rfind("LC_ALL=", 0) != 0 &&
          e.rfind("LANGUAGE=", 0) != 0 && e.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
          e.rfind("HARNESS_", 0) != 0)
        env.push_back(e);
    env.push_back("LC_ALL=" + options.locale);
    // Qt's accessibility bridge on, as under a screen reader: it joins the
    // accessibility bus of the session and exposes the window there.
    if (options.accessibility) env.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    env.push_back(std::string("XDG_RUNTIME_DIR=") + runtime_dir);
    for (const std::string& e : screen->Environment()) env.push_back(e);

    std::vector<std::vector<Sample>> samples(programs.size());
    for (int round = 0; round < options.warmup + options.runs; ++round) {
      for (size_t k = 0; k < programs.size(); ++k) {
        const size_t which = round % 2 == 0 ? k : programs.size() - 1 - k;
        const Sample sample = Launch(programs[which], env, *screen, options.idle_ms);
        if (round >= options.warmup) samples[which].push_back(sample);
      }
    }
    std::printf("start-up on %s, Qt platform %s, LC_ALL=%s%s: %d launches of each, alternating, "
                "after %d warm-up rounds; memory after %d ms idle\n\n",
                screen->Name().c_str(), options.platform.c_str(), options.locale.c_str(),
                options.accessibility ? ", accessibility bridge on" : "",
                options.runs, options.warmup, options.idle_ms);
    over = Report(programs, samples);
  } catch (...) {
    std::filesystem::remove_all(runtime_dir);
    throw;
  }
  std::filesystem::remove_all(runtime_dir);
  return over ? 1 : 0;
}

}  // namespace
}  // namespace startup

int main(int argc, char** argv) {
  try {
    return startup::Run(startup::Parse(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_startup: %s\n", error.what());
    return 2;
  }
}
