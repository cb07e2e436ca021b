// The multiplayer module's state and the helpers its files share. Internal to net/.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/core_data.h"
#include "core/errors.h"
#include "net/packet.h"
#include "net/protocol.h"
#include "platform/net/net.h"

namespace zarvo::net {

namespace pnet = platform::net;
using Clock = std::chrono::steady_clock;

// What the environment sets (README lists the variables).
struct Settings {
  pnet::Address discovery;          // where session queries go; hosts listen on its port
  std::uint32_t discoveryMs = 500;  // how long answers are gathered
  std::uint32_t timeoutMs = 5000;   // a silent peer, a join
  int lossPercent = 0;
  std::size_t payloadCap = kDefaultPayloadCap;
  std::size_t queueMessages = 65536;
  std::size_t queueBytes = std::size_t{64} << 20;
};
Settings ReadSettings();

constexpr int kMaxConnections = 64;
constexpr int kMaxSessions = 256;
constexpr int kSessionTextSize = 256;  // the display text's field, terminator included

struct SessionEntry {
  SessionInfo info;
  pnet::Address from;  // where the answer came from: the only address a join connects to
  std::string text;    // "name (current/maximum)"
};

// The provider choice and the last enumeration: made on the first command that needs them.
struct NetSession {
  int connection = 1;  // 1: TCP/IP, the only provider
  std::optional<pnet::Address> target;  // one host asked by SetNetConnection, else the discovery address
  std::vector<SessionEntry> sessions;
  int selected = 0;                     // 0-based
};

struct Player {
  std::uint32_t id = 0;
  std::string name;
  bool local = false;
  pnet::Address node;     // the program that has it, as the host announced it (0:0 the host's)
  pnet::PeerId peer = 0;  // the connection to that program, once known (0 for local players)
};

struct Message {
  std::vector<std::uint8_t> packet;
  std::uint32_t from = 0, to = 0;
  std::size_t wireBytes = 0;  // queue room it holds until taken
};

struct CurrentMessage {
  std::uint32_t type = 0;
  std::uint32_t from = 0, to = 0;
  std::vector<std::uint8_t> payload;
  bool found = false;
};

enum class JoinStep { None, Connecting, Waiting, Welcomed, Refused, Failed };

struct MultiplayerState {
  CoreData* core = nullptr;
  ErrorSlot errors;
  Settings settings;
  std::optional<NetSession> netSession;

  int state = 0;  // 0 none, 1 hosting, 2 joined
  std::unique_ptr<pnet::Host> host;
  SessionInfo description;        // the session's, as its host keeps it
  pnet::PeerId hostPeer = 0;      // joined: the connection to the host; 0 when hosting or hostless
  bool hostless = false;          // the host left a session that goes on without one
  std::uint32_t localId = 0;      // this program's first player
  std::uint32_t nextId = 2;       // hosting: the next player id handed out
  std::vector<Player> players;    // in the order they joined
  std::vector<pnet::PeerId> connectedPeers;  // connections that completed and are still up
  std::array<std::uint32_t, 256> playerMap{};  // numbers 1..255 to player ids

  std::deque<Message> queue;
  CurrentMessage current;

  bool lost = false, nowHosting = false;
  std::deque<std::uint32_t> created, destroyed;  // player ids not yet reported

  JoinStep join = JoinStep::None;
  RefuseReason refuseReason = RefuseReason::Full;
  std::uint32_t createTag = 0;        // the last CreatePlayer request's tag
  std::uint32_t createdId = 0;        // its answer (0 while waiting or refused)
  bool createAnswered = false;

  int lastDiscarded = 0;
  PacketFault lastFault = PacketFault::None;
  std::uint64_t refusedPackets = 0;
};

MultiplayerState& State();

// ---- Providers and enumeration (connections.cpp) ------------------------------------------------------
// Makes the provider choice and the first enumeration when none exists yet; false on failure.
bool EnsureNetSession();
// Asks for sessions (the chosen host, or the discovery address) into a cleared list.
void EnumerateSessions();

// ---- Shared helpers (session.cpp) ------------------------------------------------------------------
void Discard(int code);              // a silent failure: DiscardRuntimeError, and kept for tests
void Drain();                        // takes the arrivals and connection changes the host holds
void Receive();                      // the same after taking what reached the socket by now
void EndSession();                   // leaves the session, frees the host, clears players and events
Player* FindPlayer(std::uint32_t id);
int NumberOfId(std::uint32_t id);    // the player number an id has (given one when new), -1 when full
std::uint32_t IdOfNumber(int number);  // 0 when the number holds no id
// Waits until `done` or the join time-out, draining and pumping the window; true when done.
template <class Done>
bool WaitFor(Done done);
bool WaitStep(Clock::time_point deadline);  // one pass of WaitFor; false once the deadline passed

template <class Done>
bool WaitFor(Done done) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(State().settings.timeoutMs);
  while (!done()) {
    if (!WaitStep(deadline)) return done();
  }
  return true;
}

// ---- Messages (messages.cpp) ------------------------------------------------------------------------
// A data frame from `peer`, checked and queued (or refused).
void ReceiveData(pnet::PeerId peer, std::vector<std::uint8_t> frame);
void ClearMessages();  // the queue and the current message, giving their room back

}  // namespace zarvo::net
