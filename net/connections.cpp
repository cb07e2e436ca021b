// The module's entries, its settings, the provider list and session enumeration.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/core.h"
#include "net/multiplayer.h"
#include "net/multiplayer_internal.h"
#include "net/state_internal.h"

namespace zarvo::net {
namespace {

constexpr std::uint16_t kDiscoveryPort = 47800;
constexpr const char* kProviderName = "TCP/IP";

std::unique_ptr<MultiplayerState> g_state;

// A whole number from the environment within [low, high], else `fallback` (a bad value is
// reported on stderr).
std::uint64_t EnvNumber(const char* name, std::uint64_t fallback, std::uint64_t low, std::uint64_t high) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  std::uint64_t value = 0;
  const std::string_view view(text);
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  if (error != std::errc{} || end != view.data() + view.size() || value < low || value > high) {
    std::fprintf(stderr, "zarvo: %s=%s is not a number from %llu to %llu; using %llu\n", name, text,
                 static_cast<unsigned long long>(low), static_cast<unsigned long long>(high),
                 static_cast<unsigned long long>(fallback));
    return fallback;
  }
  return value;
}

bool IsBroadcast(const pnet::Address& a) { return a.host == pnet::kBroadcastHost || (a.host & 0xFF) == 0xFF; }

// "name (current/maximum)" in the display text's 256-byte field.
std::string SessionText(const SessionInfo& info) {
  std::string text = info.name + " (" + std::to_string(info.current) + "/" + std::to_string(info.maximum) + ")";
  if (text.size() > kSessionTextSize - 1) text.resize(kSessionTextSize - 1);
  return text;
}

void FillChecklist(const std::vector<std::string>& strings, const std::vector<std::array<int, 2>>& values) {
  CoreData& core = *GetCoreData();
  int count = 0;
  for (const std::string& text : strings) {
    if (!EnsureChecklistEntry(count, static_cast<int>(text.size()) + 1)) break;
    ChecklistEntry& entry = core.checklist[count];
    std::fill_n(entry.string, entry.stringCapacity + 1, '\0');
    std::copy(text.begin(), text.end(), entry.string);
    std::fill(std::begin(entry.values), std::end(entry.values), 0);
    if (!values.empty()) {
      entry.values[0] = values[static_cast<std::size_t>(count)][0];
      entry.values[1] = values[static_cast<std::size_t>(count)][1];
    }
    ++count;
  }
  core.checklistCount = count;
  core.checklistHasValues = values.empty() ? 0 : 1;
  core.checklistHasStrings = 1;
  core.checklistReady = count > 0 ? 1 : 0;
}

}  // namespace

MultiplayerState& State() { return *g_state; }

Settings ReadSettings() {
  Settings s;
  s.discovery = pnet::Address{pnet::kBroadcastHost, kDiscoveryPort};
  if (const char* text = std::getenv("ZARVO_NET_DISCOVERY"); text != nullptr && *text != '\0') {
    if (const std::optional<pnet::Address> address = pnet::ParseAddress(text, kDiscoveryPort)) {
      s.discovery = *address;
    } else {
      std::fprintf(stderr, "zarvo: ZARVO_NET_DISCOVERY=%s is not an IPv4 address[:port]; using the broadcast address\n",
                   text);
    }
  }
  s.discoveryMs = static_cast<std::uint32_t>(EnvNumber("ZARVO_NET_DISCOVERY_MS", 500, 1, 60000));
  s.timeoutMs = static_cast<std::uint32_t>(EnvNumber("ZARVO_NET_TIMEOUT_MS", 5000, 50, 600000));
  s.lossPercent = static_cast<int>(EnvNumber("ZARVO_NET_LOSS", 0, 0, 100));
  s.payloadCap = EnvNumber("ZARVO_NET_PAYLOAD_CAP", kDefaultPayloadCap, 4, kDefaultPayloadCap);
  s.queueMessages = EnvNumber("ZARVO_NET_QUEUE_MESSAGES", 65536, 1, 65536);
  s.queueBytes = EnvNumber("ZARVO_NET_QUEUE_BYTES", std::uint64_t{64} << 20, 1024, std::uint64_t{64} << 20);
  return s;
}

bool EnsureNetSession() {
  MultiplayerState& s = State();
  if (s.netSession) return true;
  s.netSession.emplace();
  EnumerateSessions();
  return true;
}

void EnumerateSessions() {
  MultiplayerState& s = State();
  NetSession& ns = *s.netSession;
  ns.sessions.clear();
  const pnet::Address to = ns.target.value_or(s.settings.discovery);
  const std::uint32_t bindHost = pnet::IsLoopback(to) ? pnet::kLoopbackHost : pnet::kAnyHost;
  // Every datagram is read within the time, but no more than four for each session kept.
  const std::vector<pnet::Datagram> answers = pnet::Discover(to, bindHost, EncodeQuery(kApplicationGuid),
                                                             s.settings.discoveryMs, 4 * kMaxSessions, kMaxAnswerSize);
  for (const pnet::Datagram& answer : answers) {
    SessionInfo info;
    if (ns.sessions.size() >= kMaxSessions) break;
    if (!DecodeAnswer(answer.bytes, info) || info.application != kApplicationGuid) continue;
    if (!IsBroadcast(to) && !(answer.from.host == to.host)) continue;  // a host asked by address answers itself
    const bool seen = std::any_of(ns.sessions.begin(), ns.sessions.end(),
                                  [&](const SessionEntry& e) { return e.info.instance == info.instance; });
    if (!seen) ns.sessions.push_back(SessionEntry{info, answer.from, SessionText(info)});
  }
}

// ---- Module entries ---------------------------------------------------------------------------------

void Constructor() {
  g_state = std::make_unique<MultiplayerState>();
  g_state->settings = ReadSettings();
}

void Destructor() {
  if (!g_state) return;
  // EndSession runs while the state is still allocated; the state is reset only after it returns.
  EndSession();
  g_state.reset();
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }
void PassCoreData(CoreData* core) { State().core = core; }

int LastDiscardedCode() { return State().lastDiscarded; }
PacketFault LastPacketFault() { return State().lastFault; }
std::uint64_t RefusedPackets() { return State().refusedPackets; }
// These counters read 0 while no host exists.
std::uint64_t DroppedUnguaranteed() { return State().host ? State().host->stats().droppedUnreliable : 0; }
std::uint64_t PeersCutOff() { return State().host ? State().host->stats().peersCutOff : 0; }
std::uint64_t DroppedOnPurpose() { return State().host ? State().host->stats().droppedOnPurpose : 0; }

}  // namespace zarvo::net

// ---- Commands ----------------------------------------------------------------------------------------

namespace zarvo {

using namespace net;

void ListNetConnections() {
  EnsureNetSession();
  FillChecklist({kProviderName}, {});
}

void SetNetConnection(int connection) { SetNetConnection(connection, ""); }

void SetNetConnection(int connection, const char* address) {
  MultiplayerState& s = State();
  // An out-of-range number goes to the error slot, while the later refusals below are discarded
  // codes.
  if (connection < 1 || connection > kMaxConnections) return s.errors.report(8510);
  if (s.state != 0) FreeNetGame();  // a new connection ends the session it would pull away from
  // This check comes after any running game is freed, so picking an unsupported provider still
  // ends the current session.
  if (connection != 1) return Discard(8501);  // TCP/IP is the only provider
  if (!s.netSession) s.netSession.emplace();
  NetSession& ns = *s.netSession;
  ns.connection = 1;
  // The old target is cleared first, so an empty address means discovery through the settings'
  // address.
  ns.target.reset();
  if (address != nullptr && *address != '\0') {
    // The discovery port is the default when the text names no port; if parsing fails, target
    // stays empty and no enumeration runs.
    ns.target = pnet::ParseAddress(address, s.settings.discovery.port);
    if (!ns.target) return Discard(8502);
  }
  ns.selected = 0;
  EnumerateSessions();
}

void ListNetSessions() {
  MultiplayerState& s = State();
  // Either way exactly one enumeration runs, since EnsureNetSession enumerates only when it
  // creates the session.
  if (s.netSession) {
    EnumerateSessions();
  } else {
    EnsureNetSession();
  }
  std::vector<std::string> texts;
  std::vector<std::array<int, 2>> values;
  for (const SessionEntry& e : s.netSession->sessions) {
    texts.push_back(e.text);
    // Each checklist entry carries the session's current and maximum player counts as its two
    // values.
    values.push_back({static_cast<int>(e.info.current), static_cast<int>(e.info.maximum)});
  }
  FillChecklist(texts, values);
}

}  // namespace zarvo
