// The network: a session between this program and a second one on loopback (round trips of
// integers, streams of guaranteed 16 x 16 pictures), against plain ENet doing the same between
// two programs with the same sizes and flags; and an FTP download of a large file from a local
// pyftpdlib server, against the curl command-line tool fetching it from the same server.
#include <enet/enet.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/headless_engine.h"
#include "image/image_internal.h"
#include "net/packet.h"
#include "tests/support/ftp_server.h"
#include "tests/support/loopback.h"
#include "zarvo.h"

extern char** environ;

namespace zarvo::bench {
namespace {

constexpr int kBatch = 100;                    // pictures per acknowledged stream
constexpr int kPictureEdge = 16;               // 16 x 16 x 32 bits: a 1,036-byte picture block
constexpr std::size_t kFrameHeader = 9;        // the session's data frame: kind, from, to
constexpr std::size_t kIntegerWire = kFrameHeader + net::kPacketHeader + 4;
constexpr std::size_t kPictureWire = kFrameHeader + net::kPacketHeader + 12 + kPictureEdge * kPictureEdge * 4;
constexpr std::size_t kAnswerWire = kFrameHeader + net::kPacketHeader + 12 + 4;  // a 1 x 1 picture
constexpr auto kAnswerLimit = std::chrono::seconds(5);
// Unguaranteed messages may be dropped (ENet's throttle drops some when round trips vary): a
// round trip not answered in this time is sent again.
constexpr auto kResendAfter = std::chrono::milliseconds(50);

// ---- Processes and ports -------------------------------------------------------------------------

// A program started for a benchmark, stopped (by its id) when this goes.
class Child {
 public:
  Child() = default;
  explicit Child(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  Child& operator=(Child&& other) noexcept {
    stop();
    pid_ = std::exchange(other.pid_, -1);
    return *this;
  }
  ~Child() { stop(); }

  // Waits for the program to end; its exit status, or -1.
  int wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

bool Late(std::chrono::steady_clock::time_point start) { return std::chrono::steady_clock::now() - start > kAnswerLimit; }

// ---- The engine's session ------------------------------------------------------------------------

// This program hosts; the echo program joins. Made again whenever a benchmark finds it gone
// (another benchmark may have brought the engine up afresh).
class EngineSession {
 public:
  static EngineSession& Get() {
    static EngineSession session;
    if (session.player_ == 0 || NetGameExists() == 0) session.start();  // no engine before the first start
    return session;
  }
  int player() const { return player_; }

  // Sends `value` and polls GetNetMessage, as a game's loop would (giving the processor away
  // between looks), until it comes back.
  bool roundTrip(int value) {
    const auto start = std::chrono::steady_clock::now();
    auto sent = start;
    SendNetMessageInteger(player_, value);
    for (unsigned spins = 1;; ++spins) {
      GetNetMessage();
      if (NetMessageExists() == 1 && NetMessageType() == 1 && NetMessageInteger() == value) return true;
      std::this_thread::yield();
      if ((spins & 255) != 0) continue;
      const auto now = std::chrono::steady_clock::now();
      if (now - sent > kResendAfter) {
        SendNetMessageInteger(player_, value);
        sent = now;
      }
      if (Late(start)) return false;
    }
  }

  // Polls GetNetMessage until the echo's guaranteed answer to a batch arrives.
  bool awaitPicture() {
    const auto start = std::chrono::steady_clock::now();
    for (unsigned spins = 0;; ++spins) {
      GetNetMessage();
      if (NetMessageExists() == 1 && NetMessageType() == 5) return true;
      std::this_thread::yield();
      if ((spins & 255) == 0 && Late(start)) return false;
    }
  }

 private:
  void start() {
    player_ = 0;
    echo_.stop();
    const std::string discovery = "127.0.0.1:" + std::to_string(testing::FreeUdpPort());
    setenv("ZARVO_NET_DISCOVERY", discovery.c_str(), 1);
    setenv("ZARVO_NET_DISCOVERY_MS", "100", 1);
    if (!OpenHeadless()) return;
    CreateNetGame("bench", "host", 2);
    const std::vector<std::uint8_t> pixels(kPictureEdge * kPictureEdge * 4, 0x5A);
    image::SetImageData(1, kPictureEdge, kPictureEdge, 32, pixels.data(), pixels.size());
    echo_ = Child({ZARVO_BENCH_NET_ECHO, std::to_string(kBatch)});
    const auto begin = std::chrono::steady_clock::now();
    while (player_ == 0 && !Late(begin)) {
      player_ = NetPlayerCreated();
      usleep(1000);
    }
  }

  Child echo_;
  int player_ = 0;
};

void BM_NetRoundTrip(benchmark::State& state) {
  EngineSession& session = EngineSession::Get();
  if (session.player() == 0) return state.SkipWithError("the echo program did not join");
  int value = 0;
  for (auto _ : state) {
    if (!session.roundTrip(++value)) return state.SkipWithError("no answer");
  }
}
BENCHMARK(BM_NetRoundTrip)->UseRealTime();

void BM_NetMessages(benchmark::State& state) {
  EngineSession& session = EngineSession::Get();
  if (session.player() == 0) return state.SkipWithError("the echo program did not join");
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) SendNetMessageImage(session.player(), 1, 1);
    if (!session.awaitPicture()) return state.SkipWithError("no answer");
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetBytesProcessed(state.iterations() * kBatch * static_cast<std::int64_t>(kPictureWire));
}
BENCHMARK(BM_NetMessages)->UseRealTime();

// ---- Plain ENet ----------------------------------------------------------------------------------

// The same two programs' exchange written directly on ENet, with the same loops as the engine's:
// sends queued, the host serviced without waiting, the processor given away between looks.
class EnetSession {
 public:
  static EnetSession& Get() {
    static EnetSession session;
    return session;
  }
  ENetHost* host() const { return host_; }
  ENetPeer* peer() const { return peer_; }

  // Sends `message` unreliably (numbered by its first four bytes) until it comes back.
  bool roundTrip(std::vector<enet_uint8>& message, std::uint32_t number) {
    std::memcpy(message.data(), &number, sizeof number);
    const auto start = std::chrono::steady_clock::now();
    while (!Late(start)) {
      enet_peer_send(peer_, 1, enet_packet_create(message.data(), message.size(), 0));
      enet_host_flush(host_);
      const auto sent = std::chrono::steady_clock::now();
      ENetEvent event;
      while (std::chrono::steady_clock::now() - sent < kResendAfter) {
        if (!next(event)) continue;
        const bool answer = event.packet->dataLength == message.size() &&
                            std::memcmp(event.packet->data, &number, sizeof number) == 0;
        enet_packet_destroy(event.packet);
        if (answer) return true;
      }
    }
    return false;
  }

  // Services the host until the echo's reliable answer to a batch arrives.
  bool awaitAnswer() {
    const auto start = std::chrono::steady_clock::now();
    ENetEvent event;
    while (!Late(start)) {
      if (!next(event)) continue;
      const bool answer = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
      enet_packet_destroy(event.packet);
      if (answer) return true;
    }
    return false;
  }

 private:
  // One look at the host: true with an arrival in `event`; the processor is given away when
  // there was none.
  bool next(ENetEvent& event) {
    const int result = enet_host_service(host_, &event, 0);
    if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) return true;
    if (result == 0) std::this_thread::yield();
    return false;
  }

  EnetSession() {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    if (enet_initialize() != 0 || (host_ = enet_host_create(&address, 1, 3, 0, 0)) == nullptr) return;
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    echo_ = Child({ZARVO_BENCH_ENET_ECHO, std::to_string(bound.port), std::to_string(kBatch),
                   std::to_string(kAnswerWire)});
    const auto start = std::chrono::steady_clock::now();
    ENetEvent event;
    while (peer_ == nullptr && !Late(start)) {
      if (enet_host_service(host_, &event, 100) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) peer_ = event.peer;
    }
  }

  Child echo_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

void BM_NetRoundTrip_ENet(benchmark::State& state) {
  EnetSession& session = EnetSession::Get();
  if (session.peer() == nullptr) return state.SkipWithError("the echo program did not connect");
  std::vector<enet_uint8> message(kIntegerWire, 1);
  std::uint32_t number = 0;
  for (auto _ : state) {
    if (!session.roundTrip(message, ++number)) return state.SkipWithError("no answer");
  }
}
BENCHMARK(BM_NetRoundTrip_ENet)->UseRealTime();

void BM_NetMessages_ENet(benchmark::State& state) {
  EnetSession& session = EnetSession::Get();
  if (session.peer() == nullptr) return state.SkipWithError("the echo program did not connect");
  const std::vector<enet_uint8> picture(kPictureWire, 0x5A);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      enet_peer_send(session.peer(), 0, enet_packet_create(picture.data(), picture.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    if (!session.awaitAnswer()) return state.SkipWithError("no answer");
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetBytesProcessed(state.iterations() * kBatch * static_cast<std::int64_t>(kPictureWire));
}
BENCHMARK(BM_NetMessages_ENet)->UseRealTime();

// ---- FTP -----------------------------------------------------------------------------------------

constexpr const char* kFtpUser = "bench";
constexpr const char* kFtpPassword = "bench-Pa55";

// A pyftpdlib server on loopback over a folder holding big.bin of the benchmark's size, and a
// second folder the downloads land in; made once per size.
class FtpSetup {
 public:
  static FtpSetup& Get(int mebibytes) {
    static FtpSetup setup;
    if (setup.mebibytes_ != mebibytes) setup.start(mebibytes);
    return setup;
  }
  ~FtpSetup() { clear(); }

  int port() const { return server_ ? server_->port() : 0; }
  std::string address() const { return server_ ? server_->address() : ""; }
  std::string target() const { return (folder_ / "down" / "big.bin").string(); }
  std::size_t bytes() const { return static_cast<std::size_t>(mebibytes_) << 20; }
  // The download arrived whole.
  bool arrived() const {
    std::error_code error;
    return std::filesystem::file_size(target(), error) == bytes() && !error;
  }

 private:
  void start(int mebibytes) {
    clear();
    char pattern[] = "/tmp/zarvo-ftp-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "served");
    std::filesystem::create_directories(folder_ / "down");
    std::vector<char> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131);
    std::ofstream file(folder_ / "served" / "big.bin", std::ios::binary);
    for (int i = 0; i < mebibytes; ++i) file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    file.close();
    mebibytes_ = mebibytes;
    server_ = std::make_unique<testing::FtpServer>((folder_ / "served").string(), kFtpUser, kFtpPassword);
  }

  void clear() {
    server_.reset();
    mebibytes_ = 0;
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    folder_.clear();
  }

  std::filesystem::path folder_;
  std::unique_ptr<testing::FtpServer> server_;
  int mebibytes_ = 0;
};

// Each download is a whole visit: connect and log in, fetch, disconnect (what one run of the
// curl tool does).
void BM_FtpGetFile(benchmark::State& state) {
  FtpSetup& setup = FtpSetup::Get(static_cast<int>(state.range(0)));
  if (setup.port() == 0 || !OpenHeadless()) return state.SkipWithError("no FTP server");
  setenv("ZARVO_FTP_TLS", "try", 1);
  for (auto _ : state) {
    std::filesystem::remove(setup.target());
    if (FtpConnect(setup.address().c_str(), kFtpUser, kFtpPassword) != 1) return state.SkipWithError("no connection");
    FtpGetFile("big.bin", setup.target().c_str());
    FtpDisconnect();
    if (!setup.arrived()) return state.SkipWithError("the download failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(setup.bytes()));
}
BENCHMARK(BM_FtpGetFile)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FtpGetFile_CurlTool(benchmark::State& state) {
  FtpSetup& setup = FtpSetup::Get(static_cast<int>(state.range(0)));
  if (setup.port() == 0) return state.SkipWithError("no FTP server");
  const std::string url = "ftp://" + setup.address() + "/big.bin";
  const std::string login = std::string(kFtpUser) + ":" + kFtpPassword;
  for (auto _ : state) {
    std::filesystem::remove(setup.target());
    Child curl({"/usr/bin/curl", "-s", "-S", "--user", login, "-o", setup.target(), url});
    if (curl.wait() != 0 || !setup.arrived()) return state.SkipWithError("the download failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(setup.bytes()));
}
BENCHMARK(BM_FtpGetFile_CurlTool)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zarvo::bench
