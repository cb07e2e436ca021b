// The FTP tests' fixture: a real FTP server (pyftpdlib) on 127.0.0.1 over a temporary folder
// with its own user and password, started for the test and stopped after it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "net/ftp_internal.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/temp_folder.h"
#include "zarvo.h"

namespace zarvo::testing {

constexpr const char* kFtpUser = "player";
constexpr const char* kFtpPassword = "s3cret-Pa55";

// The server with the tests' user and password.
class TestFtpServer : public FtpServer {
 public:
  explicit TestFtpServer(const std::string& root, std::vector<std::string> extra = {})
      : FtpServer(root, kFtpUser, kFtpPassword, std::move(extra)) {}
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
