// The FTP tests' fixture: a real FTP server (pyftpdlib) on 127.0.0.1 over a temporary folder
// with its own user and password, started for the test and stopped after it.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "net/ftp_internal.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"
#include "zarvo.h"

extern char** environ;

namespace zarvo::testing {

constexpr const char* kFtpUser = "player";
constexpr const char* kFtpPassword = "s3cret-Pa55";

class FtpServer {
 public:
  explicit FtpServer(const std::string& root, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"/usr/bin/python3", std::string(ZARVO_TESTS_DIR) + "/ftp/ftp_server.py", root,
                                     kFtpUser, kFtpPassword};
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

class FtpTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("ZARVO_FTP_TLS", "try", 1);
    unsetenv("ZARVO_FTP_CA");
    setenv("ZARVO_FTP_TIMEOUT_MS", "3000", 1);
    net::FtpConstructor();
    net::FtpSetErrorHandler(&errorSlot);
    net::FtpPassCoreData(&core());
    original_ = get_current_dir_name();
    // Downloads named by their bare names land here.
    EXPECT_EQ(chdir(local.path().c_str()), 0);
  }
  void TearDown() override {
    net::FtpDestructor();
    EXPECT_EQ(chdir(original_), 0);
    std::free(original_);
    EngineTest::TearDown();
  }

  static std::string Text(char* result) {
    std::string text = result != nullptr ? result : "";
    FreeResultString(result);
    return text;
  }

  int Connect(const FtpServer& server, const char* password = kFtpPassword) {
    return FtpConnect(server.address().c_str(), kFtpUser, password);
  }

  TempFolder remote;  // what the server serves
  TempFolder local;   // the program's current folder

 private:
  char* original_ = nullptr;
};

}  // namespace zarvo::testing
