/*
 * Starts other programs without a shell and keeps track of them until they end. SplitCommandLine
 * and QuoteArgument turn a Windows-style command line into arguments and back again. StartProgram
 * spawns a child with posix_spawn and records it in a shared map from process id to pidfd.
 * ChildRunning, WaitForChild, TerminateChild and ReapChildren all consult that map, and Reaped
 * removes a child once it has ended. A process id missing from the map counts as not a child of
 * ours.
 */
#include "platform/os/process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <unordered_map>

#include "platform/os/directory.h"

extern char** environ;

namespace zarvo::platform::os {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The children this program started and has not yet reaped: process id to pidfd (-1 where the
// kernel gives none; such a child is watched by its id).
std::unordered_map<int, int>& Children() {
  static std::unordered_map<int, int> children;
  return children;
}

// Reaps the child when it has ended; true when it has (and is forgotten).
bool Reaped(int pid, int pidfd) {
  siginfo_t info{};
  // With WNOHANG, a result of 0 with si_pid 0 means the child is still running.
  const int result = pidfd >= 0 ? ::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG)
                                : ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG);
  // ECHILD: reaped elsewhere (a program ignoring SIGCHLD has its children reaped by the kernel).
  if ((result == 0 && info.si_pid == 0) || (result != 0 && errno != ECHILD)) return false;
  // The child has ended, or was reaped elsewhere, so its pidfd is closed and it is forgotten.
  if (pidfd >= 0) ::close(pidfd);
  Children().erase(pid);
  return true;
}

// The child starts with every signal at its default and none blocked, whatever this program set.
void DefaultSignals(posix_spawnattr_t& attributes) {
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // The mask and the default set only take effect once these flags are set.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

// ---- Command lines ------------------------------------------------------------------------------

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::string argument;
    bool quoted = false;
    // Inside quotes, blanks are text; a quote only toggles grouping, so "a b"c gives the single
    // argument "a bc".
    while (i < n && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\') {
        std::size_t count = 0;
        while (i < n && line[i] == '\\') ++count, ++i;
        // Before a quote, 3 backslashes give 1 backslash and a literal quote; 2 give 1 backslash,
        // and the quote then toggles grouping on the next pass. Elsewhere every backslash is kept.
        if (i < n && line[i] == '"') {
          argument.append(count / 2, '\\');
          if (count % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(count, '\\');
        }
      } else if (line[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        argument += line[i++];
      }
    }
    // The argument is pushed even when it is empty, so the line "" yields one empty argument.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string QuoteArgument(std::string_view argument) {
  // Empty arguments, and arguments with blanks or quotes, must be quoted; SplitCommandLine would
  // drop or split them otherwise.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) return std::string(argument);
  std::string quoted = "\"";
  for (std::size_t i = 0; i < argument.size();) {
    std::size_t count = 0;
    while (i < argument.size() && argument[i] == '\\') ++count, ++i;
    if (i == argument.size()) {
      quoted.append(count * 2, '\\');  // doubled, so the closing quote stays a quote
    } else if (argument[i] == '"') {
      // For a\"b the single backslash before the quote becomes 3, giving "a\\\"b", which
      // SplitCommandLine reads back as a\"b.
      quoted.append(count * 2 + 1, '\\');
      quoted += argument[i++];
    } else {
      quoted.append(count, '\\');
      quoted += argument[i++];
    }
  }
  return quoted + '"';
}

// ---- Starting programs ------------------------------------------------------------------------

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  if (name.empty()) return {};
  // The "./" prefix gives the result a '/', so StartProgram treats it as a path.
  if (IsExecutableFile(name)) return "./" + name;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty()) continue;  // the current folder, looked at first
    const std::string candidate = std::string(folder) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

int StartProgram(const StartRequest& request) {
  ReapChildren();
  if (request.program.empty()) return 0;
  // The child changes folder before it starts the program, so a relative path is made absolute.
  std::string program = request.program;
  if (program[0] != '/') program = CurrentFolder() + "/" + program;

  std::vector<char*> argv;
  // argv[0] keeps the name as the request gave it, while posix_spawn receives the absolute path.
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  DefaultSignals(attributes);
  if (!request.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn can also report a failure to run the program through this result, and 0 is then
  // returned.
  if (failed != 0 || pid <= 0) return 0;

  // A failed pidfd_open stores -1, and the child is then watched by its process id.
  Children()[pid] = ::pidfd_open(pid, 0);  // close-on-exec by the kernel's rule for pidfds
  // The result is ignored: without the privilege, the child keeps the priority it inherited.
  if (request.highPriority) ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), -10);
  return pid;
}

// ---- Children -----------------------------------------------------------------------------------

void ReapChildren() {
  // The map is copied first because Reaped erases entries, which would invalidate a live
  // iteration.
  std::vector<std::pair<int, int>> children(Children().begin(), Children().end());
  for (const auto& [pid, pidfd] : children) Reaped(pid, pidfd);
}

bool ChildRunning(int pid) {
  const auto found = Children().find(pid);
  return found != Children().end() && !Reaped(pid, found->second);
}

bool WaitForChild(int pid, int milliseconds) {
  const auto found = Children().find(pid);
  if (found == Children().end()) return true;
  if (found->second >= 0) {
    // The pidfd becomes readable when the child exits, so poll can return early. Without a pidfd,
    // the whole period is slept.
    pollfd watch{found->second, POLLIN, 0};
    ::poll(&watch, 1, milliseconds);
  } else {
    ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
  }
  return Reaped(pid, found->second);
}

bool TerminateChild(int pid) {
  if (!ChildRunning(pid)) return false;
  // ChildRunning has just found the entry, so operator[] cannot insert a new one here.
  const int pidfd = Children()[pid];
  return pidfd >= 0 ? ::pidfd_send_signal(pidfd, SIGTERM, nullptr, 0) == 0 : ::kill(pid, SIGTERM) == 0;
}

// ---- This program -------------------------------------------------------------------------------

std::string ExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    // readlink does not terminate the text, and a result that fills the buffer may be cut short,
    // so the buffer grows 256, 512, 1024 until the path fits.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace zarvo::platform::os
