// The FTP tests' and benchmarks' server: tests/ftp/ftp_server.py (pyftpdlib) on 127.0.0.1 over
// a folder with one user, on a port of its own read back from its first line; stopped (by its
// process id) when this goes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace zarvo::testing {

class FtpServer {
 public:
  FtpServer(const std::string& root, const std::string& user, const std::string& password,
            std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"/usr/bin/python3", std::string(ZARVO_TESTS_DIR) + "/ftp/ftp_server.py", root,
                                     user, password};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    pollfd p{out[0], POLLIN, 0};
    char line[32] = {};
    if (pid_ > 0 && poll(&p, 1, 15000) > 0 && read(out[0], line, sizeof line - 1) > 0) port_ = std::atoi(line);
    output_ = out[0];  // kept open while the server runs, so it can always write
  }
  ~FtpServer() { stop(); }
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  void signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    close(output_);
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int output_ = -1;
};

}  // namespace zarvo::testing
