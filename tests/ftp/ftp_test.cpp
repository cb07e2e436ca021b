// The FTP module against a real server on loopback.
#include <sys/socket.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/ftp/ftp_fixture.h"

namespace zarvo::testing {
namespace {

namespace fs = std::filesystem;

// Byte i is (i * 13 + seed) & 255, so seed 3 gives 3, 16, 29, …; each seed gives different content
// from the same length, and every byte value occurs, NUL included.
std::string Bytes(std::size_t n, int seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + static_cast<std::size_t>(seed)) & 255);
  return s;
}

// Files in the folder whose names start with `prefix` (partial downloads left behind).
int CountStartingWith(const std::string& folder, const std::string& prefix) {
  int n = 0;
  // rfind(prefix, 0) == 0 is a starts-with test; the bool adds 1 per matching entry.
  // directory_iterator throws if the folder is missing.
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string().rfind(prefix, 0) == 0;
  return n;
}

TEST_F(FtpTest, WrongPasswordFailsOnceWithoutTheSecretAndTheRightOneConnects) {
  TestFtpServer server(remote.path());
  ASSERT_GT(server.port(), 0);
  EXPECT_EQ(Connect(server, "wrong-Pa55"), 0);
  EXPECT_EQ(FtpConnected(), 0);
  // 8301 is the code the module keeps for the discarded login failure; the failure text must not
  // echo the password tried.
  EXPECT_EQ(net::FtpLastDiscardedCode(), 8301);
  const std::string text = Text(GetFtpFailureText(nullptr));
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find("wrong-Pa55"), std::string::npos);
  // The failure state is a flag that reading clears: 1 on the first read after the failure, then
  // 0.
  EXPECT_EQ(GetFtpFailureState(), 1);
  EXPECT_EQ(GetFtpFailureState(), 0);

  EXPECT_EQ(Connect(server), 1) << Text(GetFtpFailureText(nullptr));
  EXPECT_EQ(FtpConnected(), 1);
  // A second connect while connected returns 0 and leaves the existing connection up, so
  // FtpConnected still reads 1.
  EXPECT_EQ(Connect(server), 0);  // while connected
  EXPECT_EQ(FtpConnected(), 1);
  EXPECT_EQ(errorSlot, 0);  // FTP never raises runtime errors
}

TEST_F(FtpTest, ListingShowsTheFilesWrittenWithTypesAndSizes) {
  remote.write("a.txt", Bytes(10, 1));
  remote.write("b.bin", Bytes(5000, 2));
  remote.write("sub/inner.txt", "x");
  TestFtpServer server(remote.path());
  ASSERT_EQ(Connect(server), 1);
  std::map<std::string, std::pair<int, int>> seen;
  // FtpFindFirst and FtpFindNext return 1 while an entry is current. The size is read only for
  // type 0 (file), and folders get -1. The map makes the check independent of listing order.
  for (int more = FtpFindFirst(); more == 1; more = FtpFindNext()) {
    seen[Text(GetFtpFileName(nullptr))] = {GetFtpFileType(), GetFtpFileType() == 0 ? GetFtpFileSize() : -1};
  }
  const std::map<std::string, std::pair<int, int>> expected = {
      {"a.txt", {0, 10}}, {"b.bin", {0, 5000}}, {"sub", {1, -1}}};
  EXPECT_EQ(seen, expected);
  // Once the loop has run past the last entry, the current entry's type reads -1.
  EXPECT_EQ(GetFtpFileType(), -1);  // past the end

  // Going into "sub" and back up with ".." must change what the listing shows, and must not raise
  // the failure flag.
  FtpSetDirectory("sub");
  ASSERT_EQ(FtpFindFirst(), 1);
  EXPECT_EQ(Text(GetFtpFileName(nullptr)), "inner.txt");
  FtpSetDirectory("..");
  ASSERT_EQ(FtpFindFirst(), 1);
  EXPECT_EQ(GetFtpFailureState(), 0);
}

TEST_F(FtpTest, PutGetAndDeleteMoveRealFiles) {
  TestFtpServer server(remote.path());
  ASSERT_EQ(Connect(server), 1);
  const std::string content = Bytes(70000, 3);
  local.write("up.dat", content);
  FtpPutFile("up.dat");
  EXPECT_EQ(GetFtpFailureState(), 0);
  // The 70,000-byte content is far larger than the listing test's files, so one transfer carries
  // many reads and writes.
  EXPECT_EQ(TempFolder::read(remote / "up.dat"), content);

  FtpGetFile("up.dat", "down.dat");
  EXPECT_EQ(GetFtpFailureState(), 0);
  EXPECT_EQ(TempFolder::read(local / "down.dat"), content);

  FtpDeleteFile("up.dat");
  EXPECT_EQ(GetFtpFailureState(), 0);
  EXPECT_FALSE(fs::exists(remote / "up.dat"));
  // The file is already gone, so this delete fails, sets the flag and records code 8304.
  FtpDeleteFile("up.dat");
  EXPECT_EQ(GetFtpFailureState(), 1);
  EXPECT_EQ(net::FtpLastDiscardedCode(), 8304);
}

TEST_F(FtpTest, SteppedDownloadMovesWholeStepsAndEndsAtMinusOne) {
  const std::string content = Bytes(5000, 4);
  remote.write("five.bin", content);
  TestFtpServer server(remote.path());
  ASSERT_EQ(Connect(server), 1);
  // The third argument 1 asks for a stepped transfer. No bytes move until FtpProceed is called, so
  // progress starts at 0.
  FtpGetFile("five.bin", "five.bin", 1);
  EXPECT_EQ(GetFtpProgress(), 0);
  std::vector<int> progress;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (GetFtpProgress() != -1 && std::chrono::steady_clock::now() < deadline) {
    FtpProceed();
    // Only changes are recorded, so a percentage repeated over several calls appears once.
    if (progress.empty() || progress.back() != GetFtpProgress()) progress.push_back(GetFtpProgress());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // 3,072 of 5,000 bytes is 61 percent; the rest is 100; an empty step ends it.
  std::erase(progress, 0);
  // If the 10-second deadline ends the loop first, -1 never arrives and this check fails. The
  // zero-count check below shows the .part file was renamed, not left behind.
  EXPECT_EQ(progress, (std::vector<int>{61, 100, -1}));
  EXPECT_EQ(TempFolder::read(local / "five.bin"), content);
  EXPECT_EQ(CountStartingWith(local.path(), "five.bin.part"), 0);
}

TEST_F(FtpTest, TerminateAbandonsTheDownloadAndLeavesNoPartialFile) {
  remote.write("big.bin", Bytes(1 << 20, 5));
  TestFtpServer server(remote.path());
  ASSERT_EQ(Connect(server), 1);
  FtpGetFile("big.bin", "big.bin", 1);
  // Twenty short steps move only part of the 1 MiB file, so FtpTerminate stops the transfer
  // midway.
  for (int i = 0; i < 20; ++i) {
    FtpProceed();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  FtpTerminate();
  EXPECT_EQ(GetFtpProgress(), -1);
  EXPECT_FALSE(fs::exists(local / "big.bin"));
  // The prefix "big.bin" also matches any "big.bin.part…" name, so neither the target nor a
  // partial file may remain.
  EXPECT_EQ(CountStartingWith(local.path(), "big.bin"), 0);
  FtpGetFile("big.bin", "again.bin");  // the connection is still usable
  EXPECT_EQ(TempFolder::read(local / "again.bin").size(), 1u << 20);
}

TEST_F(FtpTest, FailedDownloadKeepsTheOldFileAndFailuresAreFlaggedOnce) {
  TestFtpServer server(remote.path());
  ASSERT_EQ(Connect(server), 1);
  local.write("keep.txt", "old");
  // The missing remote file must leave the existing local file untouched: "old" survives and no
  // .part file stays behind.
  FtpGetFile("missing.txt", "keep.txt");
  EXPECT_EQ(TempFolder::read(local / "keep.txt"), "old");
  EXPECT_EQ(CountStartingWith(local.path(), "keep.txt.part"), 0);
  EXPECT_EQ(net::FtpLastDiscardedCode(), 8305);
  EXPECT_EQ(GetFtpFailureState(), 1);
  EXPECT_EQ(GetFtpFailureState(), 0);

  FtpSetDirectory("no-such-folder");
  EXPECT_EQ(GetFtpFailureState(), 1);
  EXPECT_EQ(GetFtpFailureState(), 0);
  EXPECT_EQ(FtpConnected(), 1);  // the directory reset kept the connection
}

TEST_F(FtpTest, NamesWithLineBreaksAreRefusedBeforeAnythingIsSent) {
  remote.write("victim.txt", "v");
  TestFtpServer server(remote.path());
  ASSERT_EQ(Connect(server), 1);
  // The name carries CR LF and a second DELE command. If it reached the server, victim.txt would
  // be deleted, so its survival shows the name was refused before sending.
  FtpDeleteFile("x\r\nDELE victim.txt");
  EXPECT_EQ(GetFtpFailureState(), 1);
  EXPECT_TRUE(fs::exists(remote / "victim.txt"));
  FtpSetDirectory("a\nb");
  // Code 8302 is recorded for a name refused because of a line break.
  EXPECT_EQ(net::FtpLastDiscardedCode(), 8302);
}

TEST_F(FtpTest, HostileListingNamesAreNotHandedOutAndNothingLandsOutsideTheFolder) {
  remote.write("plain.txt", "good");
  TempFolder outside;
  outside.write("canary.txt", "canary");
  // With "--hostile", only plain.txt may come out of the listing. The canary in a separate folder
  // checks that the download wrote nowhere outside the current folder.
  TestFtpServer server(remote.path(), {"--hostile"});
  ASSERT_EQ(Connect(server), 1);
  std::vector<std::string> names;
  for (int more = FtpFindFirst(); more == 1; more = FtpFindNext()) names.push_back(Text(GetFtpFileName(nullptr)));
  EXPECT_EQ(names, std::vector<std::string>{"plain.txt"});
  ASSERT_EQ(FtpFindFirst(), 1);
  char* name = GetFtpFileName(nullptr);
  FtpGetFile(name, name);
  FreeResultString(name);
  EXPECT_EQ(TempFolder::read(local / "plain.txt"), "good");
  EXPECT_EQ(TempFolder::read(outside / "canary.txt"), "canary");
}

TEST_F(FtpTest, AServerThatNeverGreetsFailsWithinTheLimit) {
  // A listening socket that accepts and says nothing.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind takes any free loopback port, and getsockname then reads it back.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // listen lets the kernel complete the TCP handshake, but the test never sends a byte, so the
  // client waits for a greeting until its timeout ends the wait.
  listen(fd, 4);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  // With a 1-second limit, the 4-second bound in the check below leaves room for slow machines.
  setenv("ZARVO_FTP_TIMEOUT_MS", "1000", 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FtpConnect(("127.0.0.1:" + std::to_string(ntohs(a.sin_port))).c_str(), kFtpUser, kFtpPassword), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(GetFtpFailureState(), 1);
  close(fd);
}

TEST_F(FtpTest, AStalledOrKilledServerFailsTheDownloadAndRemovesThePartialFile) {
  remote.write("big.bin", Bytes(8 << 20, 6));
  // SIGSTOP freezes the server with its sockets still open, while SIGKILL closes them. Each must
  // end the download with code 8305 and no file left behind.
  for (const int sig : {SIGSTOP, SIGKILL}) {
    TestFtpServer server(remote.path());
    ASSERT_EQ(Connect(server), 1);
    FtpGetFile("big.bin", "big.bin", 1);
    while (GetFtpProgress() < 1) FtpProceed();
    server.signal(sig);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (GetFtpProgress() != -1 && std::chrono::steady_clock::now() < deadline) {
      FtpProceed();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(GetFtpProgress(), -1) << sig;
    EXPECT_EQ(net::FtpLastDiscardedCode(), 8305) << sig;
    EXPECT_FALSE(fs::exists(local / "big.bin")) << sig;
    EXPECT_EQ(CountStartingWith(local.path(), "big.bin"), 0) << sig;
    EXPECT_EQ(GetFtpFailureState(), 1);
    // Disconnecting matters because a connect while connected returns 0, which would fail the next
    // round's assertion.
    FtpDisconnect();
  }
}

// The server requires TLS on commands and data, so everything below that works went over TLS.
TEST_F(FtpTest, TlsCarriesListingsUploadsAndDownloadsAndAnUntrustedCertificateFailsSayingWhy) {
  const std::string key = local / "key.pem", cert = local / "cert.pem", both = local / "both.pem";
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                           "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>/dev/null && cat " +
                           key + " " + cert + " > " + both;
  ASSERT_EQ(std::system(make.c_str()), 0);
  setenv("ZARVO_FTP_TIMEOUT_MS", "15000", 1);  // handshakes are slow in the sanitizer build
  remote.write("sub/x.txt", "x");
  remote.write("sub/five.bin", Bytes(5000, 7));
  TestFtpServer server(remote.path(), {"--cert", both});
  ASSERT_GT(server.port(), 0);
  // In "try" mode with no CA set, the self-signed certificate cannot be verified, so the
  // connection fails. The text must say so without including the password.
  EXPECT_EQ(Connect(server), 0);  // the certificate is nobody's we trust
  const std::string text = Text(GetFtpFailureText(nullptr));
  EXPECT_NE(text.find("certificate"), std::string::npos) << text;
  EXPECT_EQ(text.find(kFtpPassword), std::string::npos);
  EXPECT_EQ(GetFtpFailureState(), 1);

  // Naming the certificate itself as the trusted CA lets verification pass, and "require" refuses
  // to fall back to plain.
  setenv("ZARVO_FTP_CA", cert.c_str(), 1);
  setenv("ZARVO_FTP_TLS", "require", 1);
  ASSERT_EQ(Connect(server), 1) << Text(GetFtpFailureText(nullptr));
  FtpSetDirectory("sub");
  std::vector<std::string> names;
  for (int more = FtpFindFirst(); more == 1; more = FtpFindNext()) names.push_back(Text(GetFtpFileName(nullptr)));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"five.bin", "x.txt"}));

  const std::string content = Bytes(70000, 8);
  local.write("up.dat", content);
  FtpPutFile("up.dat");
  EXPECT_EQ(TempFolder::read(remote / "sub/up.dat"), content);
  FtpGetFile("up.dat", "down.dat");
  EXPECT_EQ(TempFolder::read(local / "down.dat"), content);

  FtpGetFile("five.bin", "five.bin", 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (GetFtpProgress() != -1 && std::chrono::steady_clock::now() < deadline) FtpProceed();
  EXPECT_EQ(TempFolder::read(local / "five.bin"), Bytes(5000, 7));
  FtpDeleteFile("up.dat");
  EXPECT_FALSE(fs::exists(remote / "sub/up.dat"));
  EXPECT_EQ(GetFtpFailureState(), 0) << Text(GetFtpFailureText(nullptr));
  FtpDisconnect();

  // Told to stay plain, the client never offers TLS, and this server turns it away.
  setenv("ZARVO_FTP_TLS", "off", 1);
  // With TLS "off" the client stays plain, and this server demands TLS, so the connection fails
  // and sets the flag.
  EXPECT_EQ(Connect(server), 0);
  EXPECT_EQ(GetFtpFailureState(), 1);
}

}  // namespace
}  // namespace zarvo::testing
