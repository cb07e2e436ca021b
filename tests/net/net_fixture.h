// The multiplayer tests' fixture: a headless engine whose sessions are found on a free
// loopback port of their own, with short discovery and silent-peer times.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "net/multiplayer_internal.h"
#include "tests/net/peer_process.h"
#include "tests/support/loopback.h"
#include "tests/support/display_fixture.h"
#include "zarvo.h"

namespace zarvo::testing {

// Bytes as lower-case hexadecimal, as the peer program's "raw" command takes them.
inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

class NetTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    port = FreeUdpPort();
    setenv("ZARVO_NET_DISCOVERY", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    setenv("ZARVO_NET_DISCOVERY_MS", "150", 1);
    setenv("ZARVO_NET_TIMEOUT_MS", timeoutMs(), 1);
    unsetenv("ZARVO_NET_LOSS");
    unsetenv("ZARVO_NET_QUEUE_MESSAGES");
    unsetenv("ZARVO_NET_QUEUE_BYTES");
  }
  void TearDown() override {
    DisplayTest::TearDown();
    unsetenv("ZARVO_NET_DISCOVERY");
  }
  virtual const char* timeoutMs() const { return "2000"; }

  // Brings the engine up (after any settings of the test).
  void OpenEngine() { ASSERT_EQ(Open(), 0); }

  // Waits up to `ms` for a message; true when GetNetMessage found one.
  static bool NextMessage(int ms = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      GetNetMessage();
      if (NetMessageExists() == 1) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  // Polls an event query until it gives something other than 0 (or `ms` pass).
  template <class Query>
  static int WaitForEvent(Query query, int ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      if (const int value = query()) return value;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
  }

  // Lets a peer program join the session hosted here (which takes joiners when it polls);
  // the joiner's player number.
  int LetJoin(PeerProcess& peer, const std::string& name = "bob") {
    EXPECT_TRUE(peer.ready());
    peer.command("join " + name, 0);
    const int limit = std::max(5000, std::atoi(timeoutMs()));  // a lossy link joins slowly
    const int number = WaitForEvent(NetPlayerCreated, limit);
    EXPECT_EQ(peer.readLine(limit + 5000), "ok 1 0");
    return number;
  }

  // Gives a peer program a command that needs this program's answer (a host answers joins and
  // player requests when it polls) and serves the session until the peer answers.
  static std::string WhileServing(PeerProcess& peer, const std::string& command, int ms = 10000) {
    peer.command(command, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string answer;
    while (answer.empty() && std::chrono::steady_clock::now() < deadline) {
      net::ServiceSession();
      answer = peer.readLine(5);
    }
    return answer;
  }

  // Hosts a session here and lets a peer program join it; the joiner's player number.
  int HostWithPeer(PeerProcess& peer, int kind = 1) {
    CreateNetGame("game", "host", 8, kind);
    EXPECT_EQ(NetGameExists(), 1);
    return LetJoin(peer);
  }

  int port = 0;
};

}  // namespace zarvo::testing
