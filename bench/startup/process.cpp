/*
 * Starts child processes, measures them while they run and ends them. Spawn makes each child the
 * leader of its own process group, which Stop relies on to signal the whole group. CpuMs and
 * StatusFields read /proc, so they must be called before Stop reaps the child. Failures are thrown
 * by Fail as runtime_error, except in ReadUntil, which returns false.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace startup {

void Fail(const std::string& what) { throw std::runtime_error(what); }

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names) {
  std::vector<std::string> env;
  for (const std::string& e : CurrentEnvironment()) {
    bool named = false;
    // The "=" makes the whole name match: removing HOME leaves HOMEPATH=x alone.
    for (const std::string& name : names) named = named || e.rfind(name + "=", 0) == 0;
    if (!named) env.push_back(e);
  }
  return env;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int stderr_fd, int stdout_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The duplicate made in the child does not inherit close-on-exec, so a pipe end opened with
  // O_CLOEXEC still arrives as standard output.
  if (stdout_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (stderr_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stderr_fd, STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child's pid.
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<char*> argv, envp;
  // The pointers borrow from args and env, which outlive the call. args must not be empty, since
  // argv[0] names the program.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawnp returns its error number rather than setting errno.
  if (error != 0) Fail("cannot start " + args[0] + ": " + std::strerror(error));
  return pid;
}

double Stop(pid_t pid) {
  kill(-pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  rusage usage{};
  // wait4 gives 0 while the child runs; once it has ended, the same call reaps it and fills in
  // usage. After five seconds the group is killed and the wait blocks.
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

double CpuMs(pid_t pid) {
  double ns = 0;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double on_cpu = 0;
    // A thread whose file cannot be read adds nothing to the sum.
    if (schedstat >> on_cpu) ns += on_cpu;  // nanoseconds on a processor, the first field
  }
  if (error) Fail("cannot read the threads of process " + std::to_string(pid));
  return ns / 1e6;
}

std::vector<double> StatusFields(pid_t pid, const std::vector<std::string>& names) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // -1 marks a field not found, since 0 is a possible value. atof skips the blanks and stops at
  // the unit, so "VmRSS:   51200 kB" gives 51200.
  std::vector<double> values(names.size(), -1);
  std::string line;
  while (std::getline(status, line)) {
    for (size_t i = 0; i < names.size(); ++i)
      if (line.rfind(names[i] + ":", 0) == 0)
        values[i] = std::atof(line.c_str() + names[i].size() + 1);
  }
  for (size_t i = 0; i < names.size(); ++i)
    if (values[i] < 0) Fail("no " + names[i] + " for process " + std::to_string(pid));
  return values;
}

bool ReadUntil(int fd, Clock::time_point deadline, std::string* got,
               bool (*done)(const std::string&)) {
  // The test sees all the text gathered so far, including what the caller passed in. On a timeout,
  // error or end of pipe, the partial text stays in *got for the caller's message.
  while (!done(*got)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd, POLLIN, 0};
    char buffer[4096];
    ssize_t n = 0;
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
        (n = read(fd, buffer, sizeof buffer)) <= 0)
      return false;
    got->append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace startup
