// The peer program (tests/support/net_peer.cpp) as a child process: commands in, one line out.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

extern char** environ;

namespace zarvo::testing {

class PeerProcess {
 public:
  // Spawns the peer with its stdin on one pipe and its stdout on another, then waits up to 20 s
  // for its first line; ready_ holds only if that line is exactly "ready".
  PeerProcess() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Inside the child, fd 0 reads in[0] and fd 1 writes out[1]; its copies of the parent's ends
    // are closed so that closing toPeer_ here leaves the peer with no other writer on its stdin.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char path[] = ZARVO_NET_PEER_PATH;
    char* argv[] = {path, nullptr};
    if (posix_spawn(&pid_, path, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so once the peer exits, read on fromPeer_ returns 0 and
    // readLine answers "".
    close(in[0]);
    close(out[1]);
    toPeer_ = in[1];
    fromPeer_ = out[0];
    ready_ = readLine(20000) == "ready";
  }
  ~PeerProcess() {
    if (pid_ > 0) {
      // alive_ is false only after signal(SIGKILL). "quit" is sent without waiting for an answer,
      // SIGKILL then ends the child whether or not it obeyed, and waitpid reaps it.
      if (alive_) command("quit", 0);
      kill(pid_, SIGKILL);
      kill(pid_, SIGCONT);
      waitpid(pid_, nullptr, 0);
    }
    close(toPeer_);
    close(fromPeer_);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool ready() const { return ready_; }

  // Sends one command and returns its answer ("" after `waitMs` without one; 0: no answer read).
  std::string command(const std::string& line, int waitMs = 30000) {
    const std::string text = line + "\n";
    // A short or failed write gives "", the same as an answer that never came.
    if (write(toPeer_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "";
    return waitMs > 0 ? readLine(waitMs) : "";
  }

  void signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
    // After SIGKILL the child is reaped at once and pid_ is cleared, so the destructor neither
    // sends "quit" nor waits a second time.
    if (sig == SIGKILL) {
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      alive_ = false;
    }
  }

  // The next answer line ("" after `waitMs` without one; 0 only takes what is there already).
  std::string readLine(int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (true) {
      // Buffered lines are served first. Bytes after the newline stay in buffer_, so a single read
      // holding two answers loses neither.
      if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fromPeer_, POLLIN, 0};
      // The remaining time is clamped at 0, so a wait of 0 only polls once. A poll result of 0 or
      // an error with time still left goes round again; once the deadline has passed it gives "".
      if (poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) {
        if (left.count() <= 0) return "";
        continue;
      }
      char chunk[4096];
      const ssize_t n = read(fromPeer_, chunk, sizeof chunk);
      // End of file or a read error gives "" straight away, without waiting out the deadline.
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int toPeer_ = -1, fromPeer_ = -1;
  bool ready_ = false, alive_ = true;
  std::string buffer_;
};

}  // namespace zarvo::testing
