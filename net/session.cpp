// Sessions: hosting, joining, the players and their numbers, and everything the connections
// report. The host hands out player ids and keeps the session's description; every program
// connects to every other (a full mesh), and a message's sender is the connection it came on.
#include <algorithm>
#include <random>
#include <thread>
#include <utility>

#include "core/core.h"
#include "net/multiplayer.h"
#include "net/multiplayer_internal.h"
#include "net/state_internal.h"

namespace zarvo::net {
namespace {

// The creator of a session takes id 1. ListNetPlayers reports that id as the server flag, and
// FreeNetPlayer refuses to destroy it.
constexpr std::uint32_t kServerPlayerId = 1;

// Welcome and PlayerAdded give the host's own players a 0:0 node, so a zero node marks a player
// reached through the host connection.
bool IsHostNode(const pnet::Address& node) { return node == pnet::Address{}; }

Guid RandomGuid() {
  std::random_device device;
  Guid guid;
  // Each byte takes the low 8 bits of one random_device draw; the result becomes the session's
  // instance id.
  for (std::uint8_t& b : guid) b = static_cast<std::uint8_t>(device());
  return guid;
}

Control IdFrame(FrameKind kind, std::uint32_t id) {
  Control c;
  c.kind = kind;
  c.id = id;
  return c;
}

Control RefuseFrame(RefuseReason reason) {
  Control c = IdFrame(FrameKind::Refuse, 0);
  c.reason = reason;
  return c;
}

Control AddedFrame(const PlayerInfo& player) {
  Control c = IdFrame(FrameKind::PlayerAdded, player.id);
  c.players.push_back(player);
  return c;
}

Control CreateFrame(std::uint32_t tag, const std::string& name) {
  Control c = IdFrame(FrameKind::CreatePlayer, 0);
  c.tag = tag;
  c.name = name;
  return c;
}

void Send(pnet::PeerId peer, const Control& control) {
  const std::vector<std::uint8_t> frame = Encode(control);
  // Control frames use the control channel, which Handle checks to route them to ControlFrame.
  State().host->send(peer, pnet::Channel::Control, frame.data(), frame.size());
}

// The distinct connections that other programs' players are reached through.
std::vector<pnet::PeerId> RemotePeers() {
  std::vector<pnet::PeerId> peers;
  for (const Player& p : State().players) {
    // A program with several players has one connection, so each peer is listed once. Peer 0 is a
    // player whose connection is not known yet, and it is skipped.
    if (!p.local && p.peer != 0 && std::find(peers.begin(), peers.end(), p.peer) == peers.end()) {
      peers.push_back(p.peer);
    }
  }
  return peers;
}

void Broadcast(const Control& control, pnet::PeerId except) {
  for (pnet::PeerId peer : RemotePeers()) {
    // The excepted peer is the one the change came from, which already knows of it or gets its own
    // answer.
    if (peer != except) Send(peer, control);
  }
}

// What the host says about its sessions to whoever asks.
void UpdateDiscoveryAnswer() {
  MultiplayerState& s = State();
  if (!s.host) return;
  // The count is refreshed before encoding, so the answer reports the player list as it stands
  // now.
  s.description.current = static_cast<std::uint32_t>(s.players.size());
  // Only a hosting program (state 1) with room answers queries; otherwise an empty answer is set.
  // A session with maximum 4 and 4 players stops answering.
  const bool open = s.state == 1 && s.description.current < s.description.maximum;
  s.host->setDiscoveryAnswer(kQueryMagic, kQuerySize, open ? EncodeAnswer(s.description) : std::vector<std::uint8_t>{});
}

bool OpenHost(bool onDiscoveryPort) {
  MultiplayerState& s = State();
  pnet::HostOptions options;
  // A session found on loopback stays on loopback; otherwise every interface listens.
  options.bind.host = pnet::IsLoopback(s.settings.discovery) ? pnet::kLoopbackHost : pnet::kAnyHost;
  options.timeoutMs = s.settings.timeoutMs;
  options.lossPercent = s.settings.lossPercent;
  options.lossSeed = static_cast<std::uint32_t>(std::random_device{}());
  // The largest datagram is the payload cap plus the 8-byte packet header plus the 9-byte data
  // frame header.
  options.maxPacket = s.settings.payloadCap + kPacketHeader + 9;
  options.queueMessages = s.settings.queueMessages;
  options.queueBytes = s.settings.queueBytes;
  // Hosting tries the discovery port first, so that queries reach this session there.
  if (onDiscoveryPort) {
    options.bind.port = s.settings.discovery.port;
    s.host = pnet::Host::Open(options);
    if (s.host) return true;
    options.bind.port = 0;  // another session holds the port: this one is found by address
  }
  s.host = pnet::Host::Open(options);
  return static_cast<bool>(s.host);
}

void ResetPlayers() {
  MultiplayerState& s = State();
  s.players.clear();
  // Every player number is freed along with the players.
  s.playerMap.fill(0);
  s.created.clear();
  s.destroyed.clear();
  s.hostPeer = 0;
  s.hostless = false;
  s.localId = 0;
  s.connectedPeers.clear();
}

void RemovePlayer(std::uint32_t id) {
  MultiplayerState& s = State();
  const auto it = std::find_if(s.players.begin(), s.players.end(), [id](const Player& p) { return p.id == id; });
  // Local players are kept; only remote ones are removed and queued as departures.
  if (it == s.players.end() || it->local) return;
  s.players.erase(it);
  s.destroyed.push_back(id);
}

void RemovePlayersOf(pnet::PeerId peer) {
  MultiplayerState& s = State();
  std::vector<std::uint32_t> gone;
  for (const Player& p : s.players) {
    if (!p.local && p.peer == peer) gone.push_back(p.id);
  }
  for (std::uint32_t id : gone) {
    RemovePlayer(id);
    // Only the host relays a departure, and it does not send it back to the peer that left.
    if (s.state == 1) Broadcast(IdFrame(FrameKind::PlayerRemoved, id), peer);
  }
}

// The host's connection went away: a kind-1 session moves to the earliest-joined program
// left, a kind-2 session is lost, any other goes on without a host.
void HostLeft() {
  MultiplayerState& s = State();
  const pnet::PeerId old = s.hostPeer;
  s.hostPeer = 0;
  // The old host's players go first, so the front of the list becomes the earliest-joined program
  // still present.
  RemovePlayersOf(old);
  if (s.description.kind == 2) {
    EndSession();
    s.lost = true;
    return;
  }
  if (s.description.kind != 1 || s.players.empty()) {
    s.hostless = true;
    return;
  }
  const Player& next = s.players.front();
  if (next.local) {
    s.state = 1;
    s.nowHosting = true;
    std::uint32_t highest = 0;
    for (const Player& p : s.players) highest = std::max(highest, p.id);
    // Ids carry on past the highest still in use: with players 2 and 4 left, the next id is 5.
    s.nextId = highest + 1;
    UpdateDiscoveryAnswer();
  } else if (next.peer != 0) {
    // Another program is next. Its connection becomes the host connection, and this program stays
    // joined.
    s.hostPeer = next.peer;
  } else {
    s.hostless = true;
  }
}

// ---- The host's side ------------------------------------------------------------------------------

bool HasRoom() {
  const MultiplayerState& s = State();
  // The room is the session's maximum, capped at 255 players.
  return s.players.size() < std::min<std::size_t>(s.description.maximum, kMaxPlayers);
}

void HostJoin(pnet::PeerId peer, const Control& c) {
  MultiplayerState& s = State();
  const std::optional<pnet::Address> address = s.host->peerAddress(peer);
  const bool known = std::any_of(s.players.begin(), s.players.end(), [peer](const Player& p) { return p.peer == peer; });
  // A repeat Join from a peer that already has players, or from one whose address is unknown, is
  // ignored without an answer.
  if (known || !address) return;
  if (c.session.application != kApplicationGuid || c.session.instance != s.description.instance) {
    Send(peer, RefuseFrame(RefuseReason::WrongSession));
    return;
  }
  if (!HasRoom()) {
    Send(peer, RefuseFrame(RefuseReason::Full));
    return;
  }
  // The joiner's node is its connection's address; the other programs connect to it there.
  const Player joined{s.nextId++, c.name, false, *address, peer};
  s.players.push_back(joined);
  // Every other program hears of the new player before the joiner is welcomed.
  Broadcast(AddedFrame(PlayerInfo{joined.id, joined.node, joined.name}),
            peer);
  Control welcome = IdFrame(FrameKind::Welcome, joined.id);
  // Updating the answer sets description.current first, so the welcome carries a count that
  // includes the joiner.
  UpdateDiscoveryAnswer();
  welcome.session = s.description;
  // The host's own players go with a 0:0 node, which the joiner reads as reached through its host
  // connection.
  for (const Player& p : s.players) welcome.players.push_back(PlayerInfo{p.id, p.local ? pnet::Address{} : p.node, p.name});
  Send(peer, welcome);
  // The joiner is queued for NetPlayerCreated on the host like any other arrival.
  s.created.push_back(joined.id);
}

void HostCreatePlayer(pnet::PeerId peer, const Control& c) {
  MultiplayerState& s = State();
  const auto owner = std::find_if(s.players.begin(), s.players.end(), [peer](const Player& p) { return p.peer == peer; });
  if (owner == s.players.end()) return;  // only a program that joined may add players
  Control answer = IdFrame(FrameKind::PlayerCreated, 0);
  answer.tag = c.tag;
  if (HasRoom()) {
    // The new player lives on the asking program, so it takes that program's node and connection.
    const Player made{s.nextId++, c.name, false, owner->node, peer};
    s.players.push_back(made);
    answer.id = made.id;
    Broadcast(AddedFrame(PlayerInfo{made.id, made.node, made.name}), peer);
    s.created.push_back(made.id);
    UpdateDiscoveryAnswer();
  }
  // The answer goes out whether there was room or not; id 0 tells the asker it was refused.
  Send(peer, answer);
}

void HostDestroyPlayer(pnet::PeerId peer, const Control& c) {
  const Player* p = FindPlayer(c.id);
  if (p == nullptr || p->local || p->peer != peer) return;  // a program removes only its own players
  RemovePlayer(c.id);
  Broadcast(IdFrame(FrameKind::PlayerRemoved, c.id), peer);
  UpdateDiscoveryAnswer();
}

// ---- A joined program's side -----------------------------------------------------------------------

void Welcome(const Control& c) {
  MultiplayerState& s = State();
  s.localId = c.id;
  s.description = c.session;
  s.players.clear();
  for (const PlayerInfo& info : c.players) {
    // The joiner's own entry is the one carrying the id the host gave it.
    const bool local = info.id == c.id;
    // Players at 0:0 belong to the host and use the host connection. The rest stay at peer 0 until
    // their program connects.
    s.players.push_back(Player{info.id, info.name, local, info.node, IsHostNode(info.node) && !local ? s.hostPeer : 0});
  }
  // A welcome that does not list the joiner's own id fails the join.
  if (FindPlayer(c.id) == nullptr) {
    s.join = JoinStep::Failed;
    return;
  }
  s.join = JoinStep::Welcomed;
}

void PlayerAdded(const PlayerInfo& info) {
  MultiplayerState& s = State();
  // Duplicates, and arrivals once 255 players are known, are ignored.
  if (FindPlayer(info.id) != nullptr || s.players.size() >= kMaxPlayers) return;
  Player p{info.id, info.name, false, info.node, 0};
  if (IsHostNode(info.node)) {
    p.peer = s.hostPeer;
  } else {
    // The program may already be connected to us: the connection with that address is it.
    for (const Player& other : s.players) {
      if (!other.local && other.node == info.node && other.peer != 0) p.peer = other.peer;
    }
  }
  s.players.push_back(p);
  s.created.push_back(p.id);
}

void FromHost(const Control& c) {
  MultiplayerState& s = State();
  switch (c.kind) {
    case FrameKind::Welcome:
      // Welcome and Refuse count only while a join waits for an answer; later ones are ignored.
      if (s.join == JoinStep::Waiting) Welcome(c);
      break;
    case FrameKind::Refuse:
      if (s.join == JoinStep::Waiting) {
        s.refuseReason = c.reason;
        s.join = JoinStep::Refused;
      }
      break;
    case FrameKind::PlayerAdded:
      if (s.state != 0) PlayerAdded(c.players.front());
      break;
    case FrameKind::PlayerRemoved:
      RemovePlayer(c.id);
      break;
    case FrameKind::PlayerCreated:
      // An answer whose tag is not the current one, from an earlier CreateNetPlayer, is ignored.
      if (c.tag == s.createTag) {
        s.createdId = c.id;
        s.createAnswered = true;
      }
      break;
    default:
      break;
  }
}

// ---- Connection events ------------------------------------------------------------------------------

void Connected(pnet::PeerId peer) {
  MultiplayerState& s = State();
  s.connectedPeers.push_back(peer);
  // The join request goes out once the host connection is up. At that point the local player is
  // the only entry, so its name is sent.
  if (peer == s.hostPeer && s.join == JoinStep::Connecting) {
    Control join = IdFrame(FrameKind::Join, 0);
    join.name = s.players.empty() ? std::string() : s.players.front().name;
    join.session.application = kApplicationGuid;
    join.session.instance = s.description.instance;
    Send(peer, join);
    s.join = JoinStep::Waiting;
    return;
  }
  // Another program of the session connecting to us: its players are the ones the host
  // announced at that address.
  if (const std::optional<pnet::Address> address = s.host->peerAddress(peer)) {
    for (Player& p : s.players) {
      // Players still without a connection that were announced at this address take this one.
      if (!p.local && p.peer == 0 && p.node == *address) p.peer = peer;
    }
  }
}

void Disconnected(pnet::PeerId peer) {
  MultiplayerState& s = State();
  std::erase(s.connectedPeers, peer);
  // During a join only the host connection matters, and losing it fails the join.
  if (s.join == JoinStep::Connecting || s.join == JoinStep::Waiting) {
    if (peer == s.hostPeer) s.join = JoinStep::Failed;
    return;
  }
  // A joined program that loses its host passes to HostLeft. Any other loss removes that program's
  // players.
  if (s.state == 2 && peer == s.hostPeer) {
    HostLeft();
    return;
  }
  RemovePlayersOf(peer);
  if (s.state == 1) UpdateDiscoveryAnswer();
}

void ControlFrame(pnet::PeerId peer, const std::vector<std::uint8_t>& frame) {
  MultiplayerState& s = State();
  Control c;
  // Malformed control frames are counted as refused and otherwise ignored.
  if (!Decode(frame, c)) {
    ++s.refusedPackets;
    return;
  }
  // A host takes requests from any peer; a joined program takes control frames only from its host
  // connection.
  if (s.state == 1) {
    if (c.kind == FrameKind::Join) HostJoin(peer, c);
    if (c.kind == FrameKind::CreatePlayer) HostCreatePlayer(peer, c);
    if (c.kind == FrameKind::DestroyPlayer) HostDestroyPlayer(peer, c);
  } else if (peer == s.hostPeer && s.hostPeer != 0) {
    FromHost(c);
  }
}

void Handle(pnet::Event& event) {
  MultiplayerState& s = State();
  switch (event.kind) {
    case pnet::Event::Kind::Connected:
      Connected(event.peer);
      break;
    case pnet::Event::Kind::Disconnected:
      Disconnected(event.peer);
      break;
    case pnet::Event::Kind::Received:
      if (event.channel == pnet::Channel::Control) {
        // Control frames are handled at once and their bytes released; data frames are handed to
        // ReceiveData.
        s.host->release(event.data.size());
        ControlFrame(event.peer, event.data);
      } else {
        ReceiveData(event.peer, std::move(event.data));
      }
      break;
  }
}

void Pump() {
  MultiplayerState& s = State();
  // The core's pump, when it supplied one, runs on each step of a wait.
  if (s.core != nullptr && s.core->pumpMessages != nullptr) s.core->pumpMessages();
}

// Opens the selected session (found again by its instance id) and waits for the welcome and
// for the connections to the other programs. False, with the code discarded, on failure.
bool JoinSelected(const char* name) {
  MultiplayerState& s = State();
  NetSession& ns = *s.netSession;
  std::optional<Guid> instance;
  // The instance of the chosen entry is remembered before EnumerateSessions rebuilds the list.
  if (ns.selected >= 0 && ns.selected < static_cast<int>(ns.sessions.size())) {
    instance = ns.sessions[static_cast<std::size_t>(ns.selected)].info.instance;
  }
  EnumerateSessions();
  // The entry chosen before, found again by its instance; with no list before, the index.
  auto entry = std::find_if(ns.sessions.begin(), ns.sessions.end(),
                            [&](const SessionEntry& e) { return instance && e.info.instance == *instance; });
  if (!instance && ns.selected >= 0 && ns.selected < static_cast<int>(ns.sessions.size())) {
    entry = ns.sessions.begin() + ns.selected;
  }
  // No matching session or no socket fails the join with code 8505.
  if (entry == ns.sessions.end() || !OpenHost(false)) {
    EndSession();
    Discard(8505);
    return false;
  }
  ResetPlayers();
  s.description = entry->info;
  // The local player's id stays 0 until the welcome assigns one.
  s.players.push_back(Player{0, std::string(name).substr(0, kMaxName), true, {}, 0});
  s.join = JoinStep::Connecting;
  s.hostPeer = s.host->connect(entry->from);
  // The wait ends on a welcome, a refusal, or the loss of the host connection.
  WaitFor([&] { return s.join != JoinStep::Connecting && s.join != JoinStep::Waiting; });
  if (s.join != JoinStep::Welcomed) {
    // A refusal because the session is full gives 8518; every other failure gives 8505.
    const int code = s.join == JoinStep::Refused && s.refuseReason == RefuseReason::Full ? 8518 : 8505;
    EndSession();
    Discard(code);
    return false;
  }
  s.join = JoinStep::None;
  s.state = 2;
  // Player numbers start afresh for the joined session.
  s.playerMap.fill(0);
  // Connect to every other program; the host announced where each one is.
  for (Player& p : s.players) {
    if (p.local || p.peer != 0) continue;
    pnet::PeerId peer = 0;
    for (const Player& other : s.players) {
      // Players on one program share a connection, so a program already reached is not connected
      // to twice.
      if (other.peer != 0 && other.node == p.node) peer = other.peer;
    }
    p.peer = peer != 0 ? peer : s.host->connect(p.node);
  }
  // The join finishes only once every remote player's connection has reported Connected.
  WaitFor([&] {
    return std::all_of(s.players.begin(), s.players.end(),
                       [&](const Player& p) { return p.local || std::ranges::count(s.connectedPeers, p.peer) > 0; });
  });
  return true;
}

}  // namespace

// ---- Shared helpers --------------------------------------------------------------------------------

void Discard(int code) {
  State().lastDiscarded = code;
  DiscardRuntimeError(code);
}

void Drain() {
  MultiplayerState& s = State();
  pnet::Event event;
  while (s.host && s.host->poll(event)) Handle(event);
}

void Receive() {
  MultiplayerState& s = State();
  // service turns network traffic into events, which Drain then handles.
  if (s.host) s.host->service();
  Drain();
}

bool WaitStep(Clock::time_point deadline) {
  Receive();
  // Events are taken even on the last step, so a wait that times out still sees what arrived.
  if (Clock::now() >= deadline) return false;
  Pump();
  // A short sleep keeps the wait from spinning.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return true;
}

void EndSession() {
  MultiplayerState& s = State();
  // The host goes first, then state, messages and players are cleared.
  s.host.reset();
  s.state = 0;
  s.join = JoinStep::None;
  ClearMessages();
  ResetPlayers();
  // HostLeft sets lost after calling this, so that flag survives the reset.
  s.lost = false;
  s.nowHosting = false;
}

Player* FindPlayer(std::uint32_t id) {
  for (Player& p : State().players) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

int NumberOfId(std::uint32_t id) {
  std::array<std::uint32_t, 256>& map = State().playerMap;
  // An id keeps the number it was first given. A new id takes the lowest free number: with 1 and 2
  // in use and 3 free, it gets 3.
  for (int n = 1; n <= 255; ++n) {
    if (map[static_cast<std::size_t>(n)] == id) return n;
  }
  for (int n = 1; n <= 255; ++n) {
    if (map[static_cast<std::size_t>(n)] == 0) {
      map[static_cast<std::size_t>(n)] = id;
      return n;
    }
  }
  // -1 means all 255 numbers are taken; callers turn it into 0.
  return -1;
}

std::uint32_t IdOfNumber(int number) {
  // Numbers outside 1..255, including 0 (every player in a send), give id 0.
  return number >= 1 && number <= 255 ? State().playerMap[static_cast<std::size_t>(number)] : 0;
}

void ServiceSession() { Receive(); }

int ListenPort() {
  const MultiplayerState& s = State();
  return s.host ? s.host->address().port : 0;
}

}  // namespace zarvo::net

// ---- Commands ----------------------------------------------------------------------------------------

namespace zarvo {

using namespace net;

void CreateNetGame(const char* game, const char* player, int maximumPlayers) {
  CreateNetGame(game, player, maximumPlayers, 1);
}

void CreateNetGame(const char* game, const char* player, int maximumPlayers, int kind) {
  MultiplayerState& s = State();
  // Creating while a session exists fails silently with 8515. Empty names and bad maxima are
  // reported through the error handler instead.
  if (s.state != 0) return Discard(8515);
  if (game == nullptr || player == nullptr || !EnsureNetSession()) return Discard(8504);
  if (*game == '\0') return s.errors.report(8509);
  if (*player == '\0') return s.errors.report(8508);
  if (maximumPlayers < 2 || maximumPlayers > 255) return s.errors.report(8507);
  EndSession();
  if (!OpenHost(true)) return Discard(8504);
  // Kinds other than 1 and 2 are stored as 0, which HostLeft leaves without a host. The session
  // starts with one player, its creator.
  s.description = SessionInfo{RandomGuid(), kApplicationGuid, std::string(game).substr(0, kMaxName), 1,
                              static_cast<std::uint32_t>(maximumPlayers),
                              static_cast<std::uint8_t>(kind == 1 || kind == 2 ? kind : 0)};
  s.players.push_back(Player{kServerPlayerId, std::string(player).substr(0, kMaxName), true, {}, 0});
  s.localId = kServerPlayerId;
  s.nextId = kServerPlayerId + 1;
  s.state = 1;
  UpdateDiscoveryAnswer();
}

void JoinNetGame(int session, const char* player) {
  MultiplayerState& s = State();
  if (s.state != 0) return Discard(8515);
  if (player == nullptr) return s.errors.report(8508);
  const bool firstUse = !s.netSession.has_value();
  if (!EnsureNetSession()) return Discard(8505);
  // On first use the session number is forced to 1, whatever was passed.
  if (firstUse) session = 1;  // the default set-up joins the first session found
  if (session < 1 || session > kMaxSessions) return s.errors.report(8511);
  s.netSession->selected = session - 1;
  if (*player == '\0') return s.errors.report(8508);
  JoinSelected(player);
}

int JoinOrCreateNetGame(const char* game, const char* player, int maximumPlayers, int kind) {
  MultiplayerState& s = State();
  // The first listed session is tried first. If that join fails, state stays 0 and a new session
  // is created below.
  if (s.state == 0 && player != nullptr && *player != '\0' && EnsureNetSession()) {
    s.netSession->selected = 0;
    JoinSelected(player);
  }
  if (s.state == 2) {
    // Every player is numbered at once, so the numbers follow the order of the host's list.
    for (const Player& p : s.players) NumberOfId(p.id);
  } else if (s.state == 0) {
    CreateNetGame(game, player, maximumPlayers, kind);
  }
  // The local player's number, or 0 when no session exists.
  return s.state != 0 ? std::max(0, NumberOfId(s.localId)) : 0;
}

void FreeNetGame() {
  EndSession();
  if (State().netSession) State().netSession->sessions.clear();
}

int NetGameExists() { return State().state > 0 ? 1 : 0; }

int NetGameLost() {
  MultiplayerState& s = State();
  Receive();
  // exchange reads the flag and clears it, so each loss is reported once.
  return std::exchange(s.lost, false) ? 1 : 0;
}

int NetGameNowHosting() {
  MultiplayerState& s = State();
  Receive();
  return std::exchange(s.nowHosting, false) ? 1 : 0;
}

void ListNetPlayers() {
  MultiplayerState& s = State();
  CoreData& core = *GetCoreData();
  core.checklistCount = 0;
  core.checklistReady = 0;
  if (s.state == 0) return;
  Receive();
  // Numbers of players who are gone are given back.
  for (std::uint32_t& id : s.playerMap) {
    if (id != 0 && FindPlayer(id) == nullptr) id = 0;
  }
  int count = 0;
  for (const Player& p : s.players) {
    // Up to 255 entries; an entry that cannot be sized for its name ends the list early.
    if (count >= 255 || !EnsureChecklistEntry(count, static_cast<int>(p.name.size()) + 1)) break;
    ChecklistEntry& entry = core.checklist[count];
    // The whole buffer, terminator included, is zeroed before the name is copied in.
    std::fill_n(entry.string, entry.stringCapacity + 1, '\0');
    std::copy(p.name.begin(), p.name.end(), entry.string);
    entry.values[0] = NumberOfId(p.id);
    entry.values[1] = static_cast<std::int32_t>(p.id);
    entry.values[2] = p.local ? 1 : 0;
    entry.values[3] = p.id == kServerPlayerId ? 1 : 0;
    ++count;
  }
  core.checklistCount = count;
  core.checklistHasValues = 1;
  core.checklistHasStrings = 1;
  core.checklistReady = count > 0 ? 1 : 0;
}

int CreateNetPlayer(const char* name) {
  MultiplayerState& s = State();
  if (s.state == 0) {
    Discard(8513);
    return 0;
  }
  const std::string text = name != nullptr ? std::string(name).substr(0, kMaxName) : std::string();
  std::uint32_t id = 0;
  // A host makes the id itself and announces it. A joined program asks its host and waits for the
  // answer carrying its tag.
  if (s.state == 1 && HasRoom()) {
    id = s.nextId++;
    // The new player's node is 0:0, which the other programs read as reached through the host.
    Broadcast(AddedFrame(PlayerInfo{id, {}, text}), 0);
  } else if (s.state == 2 && s.hostPeer != 0) {
    s.createTag++;
    s.createAnswered = false;
    s.createdId = 0;
    Send(s.hostPeer, CreateFrame(s.createTag, text));
    // The wait also ends if the session is lost meanwhile.
    WaitFor([&] { return s.createAnswered || s.state != 2; });
    id = s.createdId;
  }
  // No id (no room, no host connection, or a refusal) fails with 8516.
  if (id == 0 || s.state == 0) {
    Discard(8516);
    return 0;
  }
  s.players.push_back(Player{id, text, true, {}, 0});
  UpdateDiscoveryAnswer();
  return std::max(0, NumberOfId(id));
}

void FreeNetPlayer(int player) {
  MultiplayerState& s = State();
  if (player < 1 || player > 255) return s.errors.report(8512);
  if (s.state == 0) return Discard(8513);
  const std::uint32_t id = IdOfNumber(player);
  if (id == 0) return Discard(8514);
  const Player* p = FindPlayer(id);
  // The server player, and this program's first player (whose messages these are), stay.
  if (p == nullptr || !p->local || id == kServerPlayerId || id == s.localId) return Discard(8517);
  if (s.state == 1) {
    Broadcast(IdFrame(FrameKind::PlayerRemoved, id), 0);
  } else if (s.hostPeer != 0) {
    Send(s.hostPeer, IdFrame(FrameKind::DestroyPlayer, id));
  }
  s.players.erase(std::find_if(s.players.begin(), s.players.end(), [id](const Player& q) { return q.id == id; }));
  // The number is freed here at once rather than through NetPlayerDestroyed.
  s.playerMap[static_cast<std::size_t>(player)] = 0;
  UpdateDiscoveryAnswer();
}

namespace {

// The next pending event of a kind as a player number; a departed player's number is freed.
int TakeEvent(std::deque<std::uint32_t>& events, bool freeNumber) {
  Receive();
  if (events.empty()) return 0;
  const std::uint32_t id = events.front();
  events.pop_front();
  const int number = NumberOfId(id);
  // A departure frees its number after returning it, so the program sees that number one last
  // time.
  if (freeNumber && number > 0) State().playerMap[static_cast<std::size_t>(number)] = 0;
  return std::max(0, number);
}

}  // namespace

int NetPlayerCreated() { return TakeEvent(State().created, false); }
int NetPlayerDestroyed() { return TakeEvent(State().destroyed, true); }

}  // namespace zarvo
