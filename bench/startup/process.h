#pragma once

// Child processes of the start-up benchmark: spawned in process groups of
// their own, ended with everything they started, and measured through /proc.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace startup {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what);

std::vector<std::string> CurrentEnvironment();
// The current environment without the variables called `names`.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names);

// Starts `args` with standard input from /dev/null and standard output and
// error to /dev/null, or standard error to `stderr_fd` and standard output to
// `stdout_fd` when they are given. Descriptors opened without O_CLOEXEC are
// inherited.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int stderr_fd = -1, int stdout_fd = -1);

// Ends a child and its process group; returns its CPU time in milliseconds.
double Stop(pid_t pid);

// CPU time of all the process's threads so far, from the scheduler's
// statistics: waiting for a processor does not count.
double CpuMs(pid_t pid);

// The kibibytes of the given fields of /proc/PID/status.
std::vector<double> StatusFields(pid_t pid, const std::vector<std::string>& names);

// Reads a pipe until `done` says what has come is enough, or the deadline.
bool ReadUntil(int fd, Clock::time_point deadline, std::string* got,
               bool (*done)(const std::string&));

}  // namespace startup
