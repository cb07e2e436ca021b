// Players made and freed while a session runs, seen from every program in it, and
// JoinOrCreateNetGame's choice between joining and hosting.
#include <deque>
#include <sstream>

#include "tests/net/net_fixture.h"

namespace zarvo::testing {
namespace {

using PlayersTest = NetTest;

// The second number of an answer line ("ok 3 0" gives 3).
int SecondWord(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  int value = 0;
  in >> word >> value;
  return value;
}

// A peer program's player events, taken one "events" answer at a time and kept apart, so that
// waiting for one kind of event loses none of the other.
class PeerEvents {
 public:
  explicit PeerEvents(PeerProcess& peer) : peer_(peer) {}

  int nextCreated(int ms = 5000) { return next(created_, ms); }
  int nextDestroyed(int ms = 5000) { return next(destroyed_, ms); }

 private:
  int next(std::deque<int>& events, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (events.empty() && std::chrono::steady_clock::now() < deadline) {
      std::istringstream in(peer_.command("events"));
      std::string word;
      int created = 0, destroyed = 0;
      in >> word >> created >> destroyed;
      if (created != 0) created_.push_back(created);
      if (destroyed != 0) destroyed_.push_back(destroyed);
      if (created == 0 && destroyed == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (events.empty()) return 0;
    const int value = events.front();
    events.pop_front();
    return value;
  }

  PeerProcess& peer_;
  std::deque<int> created_, destroyed_;
};

TEST_F(PlayersTest, PlayersMadeAndFreedInOneProgramAreSeenAndReachedInTheOthers) {
  OpenEngine();
  PeerProcess bob, carol;
  const int bobNumber = HostWithPeer(bob);
  ASSERT_GT(bobNumber, 0);
  PeerEvents bobEvents(bob), carolEvents(carol);

  // Bob makes a second player; this program hears of it and reaches it on bob's side.
  const int bobbyAtBob = SecondWord(WhileServing(bob, "create bobby"));
  ASSERT_GT(bobbyAtBob, 0);
  const int bobby = WaitForEvent(NetPlayerCreated);
  ASSERT_GT(bobby, 0);
  EXPECT_NE(bobby, bobNumber);
  // Numbers are each program's own, given out as ids are first met: bob met bobby first.
  const int hostAtBob = SecondWord(bob.command("find host"));
  EXPECT_NE(hostAtBob, bobbyAtBob);
  SendNetMessageInteger(bobby, 5);
  EXPECT_EQ(bob.command("recv 3000"), "msg 1 " + std::to_string(hostAtBob) + " " + std::to_string(bobbyAtBob) + " 4 5");

  // Carol, joining later, learns of bobby from the host and reaches it straight at bob's.
  ASSERT_GT(LetJoin(carol, "carol"), 0);
  const int carolAtBob = bobEvents.nextCreated();
  ASSERT_GT(carolAtBob, 0);
  const int bobbyAtCarol = SecondWord(carol.command("find bobby"));
  ASSERT_GT(bobbyAtCarol, 0);
  EXPECT_EQ(carol.command("int " + std::to_string(bobbyAtCarol) + " 6"), "ok 0");
  EXPECT_EQ(bob.command("recv 3000"), "msg 1 " + std::to_string(carolAtBob) + " " + std::to_string(bobbyAtBob) + " 4 6");

  // The host's own second player is announced to both, and messages to it arrive here.
  const int extra = CreateNetPlayer("extra");
  ASSERT_GT(extra, 0);
  const int extraAtBob = bobEvents.nextCreated();
  ASSERT_GT(extraAtBob, 0);
  EXPECT_EQ(SecondWord(bob.command("find extra")), extraAtBob);
  EXPECT_GT(carolEvents.nextCreated(), 0);
  EXPECT_EQ(bob.command("int " + std::to_string(extraAtBob) + " 7"), "ok 0");
  ASSERT_TRUE(NextMessage());
  EXPECT_EQ(NetMessageInteger(), 7);
  EXPECT_EQ(NetMessagePlayerFrom(), bobNumber);
  EXPECT_EQ(NetMessagePlayerTo(), extra);
  ListNetPlayers();
  EXPECT_EQ(core().checklistCount, 5);  // host, bob, bobby, carol, extra

  // Freed players are reported gone in every other program, once.
  EXPECT_EQ(bob.command("freeplayer " + std::to_string(bobbyAtBob)).substr(0, 5), "ok 0 ");
  EXPECT_EQ(WaitForEvent(NetPlayerDestroyed), bobby);
  EXPECT_EQ(carolEvents.nextDestroyed(), bobbyAtCarol);
  FreeNetPlayer(extra);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(bobEvents.nextDestroyed(), extraAtBob);
  EXPECT_EQ(NetPlayerDestroyed(), 0);
  EXPECT_EQ(bobEvents.nextDestroyed(300), 0);

  // A program frees only players it made, and never its first one.
  FreeNetPlayer(bobNumber);
  EXPECT_EQ(net::LastDiscardedCode(), 8517);
  EXPECT_EQ(bob.command("freeplayer " + std::to_string(hostAtBob)), "ok 0 8517");  // the server player
  ListNetPlayers();
  EXPECT_EQ(core().checklistCount, 3);  // host, bob, carol
  EXPECT_EQ(bob.command("players"), "players 3");
}

TEST_F(PlayersTest, TwoJoinsAndTwoLeavesBetweenLooksAreEachReportedOnce) {
  OpenEngine();
  CreateNetGame("game", "host", 8, 1);
  PeerProcess bob, carol;
  ASSERT_TRUE(bob.ready());
  ASSERT_TRUE(carol.ready());
  // Both join while this program serves the session without asking for events.
  bob.command("join bob", 0);
  carol.command("join carol", 0);
  std::string bobAnswer, carolAnswer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((bobAnswer.empty() || carolAnswer.empty()) && std::chrono::steady_clock::now() < deadline) {
    net::ServiceSession();
    if (bobAnswer.empty()) bobAnswer = bob.readLine(5);
    if (carolAnswer.empty()) carolAnswer = carol.readLine(5);
  }
  ASSERT_EQ(bobAnswer, "ok 1 0");
  ASSERT_EQ(carolAnswer, "ok 1 0");
  const int first = NetPlayerCreated(), second = NetPlayerCreated();
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(NetPlayerCreated(), 0);

  // Both leave before this program looks again.
  EXPECT_EQ(bob.command("free"), "ok 0");
  EXPECT_EQ(carol.command("free"), "ok 0");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const int gone = WaitForEvent(NetPlayerDestroyed), alsoGone = WaitForEvent(NetPlayerDestroyed);
  EXPECT_TRUE((gone == first && alsoGone == second) || (gone == second && alsoGone == first));
  EXPECT_EQ(NetPlayerDestroyed(), 0);
}

TEST_F(PlayersTest, JoinOrCreateHostsWhenNoSessionTakesItAndJoinsWhenOneDoes) {
  OpenEngine();
  // Nobody hosts: this program does, as the server player, number 1.
  EXPECT_EQ(JoinOrCreateNetGame("game", "first", 2, 1), 1);
  EXPECT_EQ(NetGameExists(), 1);

  // The next program joins it: the host is its number 1, itself number 2.
  PeerProcess second;
  ASSERT_TRUE(second.ready());
  second.command("joinorcreate second", 0);
  EXPECT_GT(WaitForEvent(NetPlayerCreated), 0);
  EXPECT_EQ(second.readLine(10000), "ok 2 2");

  // The session is full (two players at most): a third program hosts a session of its own.
  PeerProcess third;
  ASSERT_TRUE(third.ready());
  EXPECT_EQ(WhileServing(third, "joinorcreate third"), "ok 1 1");
  ListNetPlayers();
  EXPECT_EQ(core().checklistCount, 2);
}

}  // namespace
}  // namespace zarvo::testing
