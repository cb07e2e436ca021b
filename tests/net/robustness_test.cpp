// Error codes, hostile packets and peers, dead links and floods.
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "net/packet.h"
#include "net/protocol.h"
#include "tests/net/net_fixture.h"

namespace zarvo::testing {
namespace {

using CodesTest = NetTest;

// Each case runs one command with errorSlot cleared and checks the code left there. The first
// table also checks that no case starts a session.
TEST_F(CodesTest, CommandsReportTheirCodes) {
  OpenEngine();
  struct Case {
    const char* what;
    void (*run)();
    int code;
  };
  const Case beforeSession[] = {
      {"one player", [] { CreateNetGame("g", "p", 1); }, 8507},
      {"256 players", [] { CreateNetGame("g", "p", 256); }, 8507},
      {"no game name", [] { CreateNetGame("", "p", 4); }, 8509},
      {"no player name", [] { CreateNetGame("g", "", 4); }, 8508},
      {"connection 0", [] { SetNetConnection(0); }, 8510},
      {"connection 65", [] { SetNetConnection(65); }, 8510},
      {"session 0", [] { JoinNetGame(0, "p"); }, 8511},
      {"session 257", [] { JoinNetGame(257, "p"); }, 8511},
      {"join without name", [] { JoinNetGame(1, ""); }, 8508},
      {"free player 256", [] { FreeNetPlayer(256); }, 8512},
      {"send to 256", [] { SendNetMessageInteger(256, 1); }, 8512},
      {"send to -1", [] { SendNetMessageString(-1, "x"); }, 8512},
  };
  SetNetConnection(1);  // the provider chosen, so the join's first-use rule is out of the way
  for (const Case& c : beforeSession) {
    errorSlot = 0;
    c.run();
    EXPECT_EQ(errorSlot, c.code) << c.what;
    EXPECT_EQ(NetGameExists(), 0) << c.what;
  }

  // 255 players is accepted, where the first table refuses 1 and 256.
  CreateNetGame("g", "p", 255);
  ASSERT_EQ(NetGameExists(), 1);
  // Inside a session, each send or receive command here is given an item number that is out of
  // range or not loaded, and must report the listed code.
  const Case inSession[] = {
      {"image 0", [] { SendNetMessageImage(0, 0, 1); }, 501},
      {"image missing", [] { SendNetMessageImage(0, 5, 1); }, 502},
      {"bitmap -1", [] { SendNetMessageBitmap(0, -1, 1); }, 1001},
      {"bitmap missing", [] { SendNetMessageBitmap(0, 7, 1); }, 1002},
      {"memblock 256", [] { SendNetMessageMemblock(0, 256, 1); }, 5101},
      {"memblock missing", [] { SendNetMessageMemblock(0, 1, 1); }, 5103},
      {"sound 0", [] { SendNetMessageSound(0, 0, 1); }, 3001},
      {"sound missing", [] { SendNetMessageSound(0, 1, 1); }, 3004},
      {"mesh 22,000,000", [] { SendNetMessageMesh(0, 22'000'000, 1); }, 7001},
      {"mesh missing", [] { SendNetMessageMesh(0, 1, 1); }, 7003},
      {"receive memblock 0", [] { NetMessageMemblock(0); }, 5101},
      {"receive image 0", [] { NetMessageImage(0); }, 501},
      {"receive sound 0", [] { NetMessageSound(0); }, 3001},
      {"receive mesh 0", [] { NetMessageMesh(0); }, 7001},
  };
  for (const Case& c : inSession) {
    errorSlot = 0;
    c.run();
    EXPECT_EQ(errorSlot, c.code) << c.what;
  }
  // Silent failures: the code reaches only the discard sink.
  const Case silent[] = {
      {"host twice", [] { CreateNetGame("g", "p", 4); }, 8515},
      {"server player", [] { FreeNetPlayer(1); }, 8517},
      {"unmapped player", [] { FreeNetPlayer(9); }, 8514},
      {"connection 2", [] { SetNetConnection(2); }, 8501},
      {"send after leaving", [] { SendNetMessageInteger(0, 1); }, 8513},
  };
  ListNetPlayers();  // numbers the players: the server player is number 1
  // These cases leave errorSlot at 0, and their code shows only through LastDiscardedCode. Order
  // matters: "connection 2" ends the session, so "send after leaving" runs with none, and the last
  // check relies on that.
  for (const Case& c : silent) {
    errorSlot = 0;
    c.run();
    EXPECT_EQ(errorSlot, 0) << c.what;
    EXPECT_EQ(net::LastDiscardedCode(), c.code) << c.what;
  }
  EXPECT_EQ(NetGameExists(), 0);  // SetNetConnection ended the session first
}

TEST_F(CodesTest, BadPacketsFromAJoinedPeerAreDroppedAndTheSessionGoesOn) {
  OpenEngine();
  PeerProcess peer;
  ASSERT_GT(HostWithPeer(peer), 0);
  // Packs 32-bit values into bytes in host order. For example, {1, 8, 7} gives 12 bytes whose
  // second word claims 8 payload bytes while only 4 follow.
  auto words = [](std::initializer_list<std::uint32_t> w) {
    std::vector<std::uint8_t> out(w.size() * 4);
    std::memcpy(out.data(), std::data(w), out.size());
    return out;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> packet;
    net::PacketFault fault;
  };
  const Case cases[] = {
      {"under 8 bytes", {1, 0, 0, 0, 4}, net::PacketFault::Short},
      {"size too large", words({1, 8, 7}), net::PacketFault::SizeMismatch},
      {"size too small", words({1, 0, 7}), net::PacketFault::SizeMismatch},
      {"unknown type", words({9, 4, 7}), net::PacketFault::UnknownType},
      {"type 0", words({0, 4, 7}), net::PacketFault::UnknownType},
      {"integer of 8 bytes", words({1, 8, 7, 7}), net::PacketFault::ScalarSize},
      {"float of 0 bytes", words({2, 0}), net::PacketFault::ScalarSize},
      {"string without zero", words({3, 4, 0x41414141}), net::PacketFault::Unterminated},
      {"image larger than its bytes", words({5, 12, 1000, 1000, 32}), net::PacketFault::Layout},
      {"image of depth 8", words({5, 16, 1, 1, 8, 0}), net::PacketFault::Layout},
      {"image wrapping 32 bits", words({5, 16, 0x40000000, 0x4, 32, 0}), net::PacketFault::Layout},
      {"bitmap without header", words({6, 4, 1}), net::PacketFault::Layout},
      {"sound shorter than its header", words({7, 24, 1, 1, 8000, 8000, 1, 8}), net::PacketFault::Layout},
      {"mesh count past its bytes", words({8, 12, 0x112, 32, 1000}), net::PacketFault::Layout},
  };
  // After each bad packet a valid integer 77 is sent. It must be the first message taken, and
  // LastPacketFault must name the check that dropped the bad packet.
  for (const Case& c : cases) {
    ASSERT_EQ(peer.command("raw 0 1 " + Hex(c.packet)), "ok 0") << c.what;
    ASSERT_EQ(peer.command("int 0 77"), "ok 0");  // unguaranteed, but loopback loses nothing here
    ASSERT_TRUE(NextMessage()) << c.what;
    EXPECT_EQ(NetMessageType(), 1) << c.what;  // the bad packet never became a message
    EXPECT_EQ(NetMessageInteger(), 77) << c.what;
    EXPECT_EQ(net::LastPacketFault(), c.fault) << c.what;
  }
  EXPECT_EQ(NetGameExists(), 1);
}

TEST_F(CodesTest, AResponderCannotOverfillTheSessionList) {
  // Shortens the discovery window. It is set before OpenEngine, and the responder below answers
  // only the first query it receives.
  setenv("ZARVO_NET_DISCOVERY_MS", "600", 1);
  OpenEngine();
  // A responder on the discovery port answering one query with 300 sessions and a 10 KB name.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  std::thread responder([fd] {
    std::uint8_t query[512];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    if (recvfrom(fd, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &length) <= 0) return;
    // The low two bytes of i fill the instance, so all 300 answers differ; for example, i = 256
    // gives bytes 0 and 1.
    for (int i = 0; i < 300; ++i) {
      net::SessionInfo info;
      info.instance[0] = static_cast<std::uint8_t>(i);
      info.instance[1] = static_cast<std::uint8_t>(i >> 8);
      info.application = net::kApplicationGuid;
      info.name = "s" + std::to_string(i);
      info.current = 1;
      info.maximum = 4;
      const std::vector<std::uint8_t> answer = net::EncodeAnswer(info);
      sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
    // An empty SessionInfo's answer, padded with 'x' to 10,240 bytes.
    std::vector<std::uint8_t> huge = net::EncodeAnswer(net::SessionInfo{});
    huge.resize(10 * 1024, 'x');
    sendto(fd, huge.data(), huge.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
  });
  ListNetSessions();
  responder.join();
  close(fd);
  // Only 256 of the 300 sessions are listed. The first entry is shown as "name (current/maximum)",
  // with current and maximum also in its values.
  EXPECT_EQ(core().checklistCount, 256);
  EXPECT_STREQ(core().checklist[0].string, "s0 (1/4)");
  EXPECT_EQ(core().checklist[0].values[0], 1);
  EXPECT_EQ(core().checklist[0].values[1], 4);
}

class DeadLinkTest : public NetTest {
 protected:
  // Shortens the silent-peer limit to 1000 ms for every test of this fixture.
  const char* timeoutMs() const override { return "1000"; }
};

TEST_F(DeadLinkTest, AKilledPeerIsReportedDestroyedWithinTheSilentPeerLimit) {
  OpenEngine();
  PeerProcess peer;
  const int bob = HostWithPeer(peer);
  ASSERT_GT(bob, 0);
  // The peer is killed without sending "quit", so the host learns of the loss only from its
  // silence.
  peer.signal(SIGKILL);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForEvent(NetPlayerDestroyed, 4000), bob);
  // The check allows 2.5 s against the 1000 ms limit, and the event must carry bob's number.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_EQ(NetPlayerDestroyed(), 0);  // reported once
  EXPECT_EQ(NetGameExists(), 1);
}

TEST_F(DeadLinkTest, WhenAKindOneHostDiesTheEarliestSurvivorHostsAndAKindTwoSessionIsLost) {
  OpenEngine();
  // Both kinds run in turn on the same engine. FreeNetGame at the end of each round clears
  // whatever session is left before the next host starts.
  for (const int kind : {1, 2}) {
    PeerProcess host;
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.command("host " + std::to_string(kind) + " 8 alice").substr(0, 3), "ok ");
    // Joins session 1 of the list, the one the peer has just hosted.
    JoinNetGame(1, "me");
    ASSERT_EQ(NetGameExists(), 1) << kind;
    host.signal(SIGKILL);
    if (kind == 1) {
      // With kind 1, this program, the only survivor, takes over as host. The event is reported
      // once and the session goes on.
      EXPECT_EQ(WaitForEvent(NetGameNowHosting, 4000), 1);
      EXPECT_EQ(NetGameNowHosting(), 0);
      EXPECT_EQ(NetGameExists(), 1);
    } else {
      // With kind 2 nobody takes over: the loss is reported once, this program never hosts, and
      // the session is gone.
      EXPECT_EQ(WaitForEvent(NetGameLost, 4000), 1);
      EXPECT_EQ(NetGameLost(), 0);
      EXPECT_EQ(NetGameNowHosting(), 0);
      EXPECT_EQ(NetGameExists(), 0);
    }
    FreeNetGame();
  }
}

TEST_F(DeadLinkTest, JoiningAHostThatNeverAnswersReturnsWithinTheLimit) {
  OpenEngine();
  // Something on the discovery port that answers queries but never takes a connection.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  std::atomic<bool> stop{false};
  // Replies with one "mute" session to every datagram of at least kQuerySize bytes that starts
  // with "ZVNQ", but never accepts a connection. The 50 ms receive timeout lets the loop notice
  // stop.
  std::thread responder([&] {
    net::SessionInfo info;
    info.application = net::kApplicationGuid;
    info.name = "mute";
    info.current = 1;
    info.maximum = 4;
    const std::vector<std::uint8_t> answer = net::EncodeAnswer(info);
    timeval wait{0, 50000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    while (!stop) {
      std::uint8_t buffer[2048];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n >= static_cast<ssize_t>(net::kQuerySize) && std::memcmp(buffer, "ZVNQ", 4) == 0) {
        sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
      }
    }
  });
  const auto start = std::chrono::steady_clock::now();
  // The join must give up on its own, leave no session and put 8505 in the discard sink.
  JoinNetGame(1, "me");
  const auto took = std::chrono::steady_clock::now() - start;
  // stop is set only after the join returns, so the responder answers every query the join makes.
  stop = true;
  responder.join();
  close(fd);
  EXPECT_EQ(NetGameExists(), 0);
  EXPECT_EQ(net::LastDiscardedCode(), 8505);
  EXPECT_LT(took, std::chrono::milliseconds(2500));  // two short enumerations and the 1 s limit
}

TEST_F(CodesTest, AFloodIsHeldWithinTheQueueBounds) {
  // Caps the unguaranteed queue at 50 messages. It is set before OpenEngine.
  setenv("ZARVO_NET_QUEUE_MESSAGES", "50", 1);
  OpenEngine();
  PeerProcess peer;
  const int bob = HostWithPeer(peer);
  ASSERT_GT(bob, 0);
  // Unguaranteed: past 50 waiting messages they are dropped and counted.
  for (int i = 0; i < 120; ++i) ASSERT_EQ(peer.command("int 0 " + std::to_string(i)), "ok 0");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int taken = 0, last = -1;
  // NextMessage(200) waits up to 200 ms for each message. Values must rise strictly: gaps from
  // dropped messages are allowed, but repeats and reordering are not.
  while (NextMessage(200)) {
    EXPECT_GT(NetMessageInteger(), last);  // in order, never twice
    last = NetMessageInteger();
    ++taken;
  }
  EXPECT_LE(taken, 50);
  EXPECT_GT(net::DroppedUnguaranteed(), 0u);
  // Guaranteed traffic past the bounds cuts the sender off, reported as having left.
  ASSERT_EQ(peer.command("burst 0 1 120 image"), "ok 0");
  EXPECT_EQ(WaitForEvent(NetPlayerDestroyed, 5000), bob);
  EXPECT_GT(net::PeersCutOff(), 0u);
  EXPECT_EQ(NetGameExists(), 1);
}

}  // namespace
}  // namespace zarvo::testing
