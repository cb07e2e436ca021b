// Network sessions' transport: one UDP host per process with reliable ordered and unreliable
// channels to up to 64 peers (ENet), kept serviced by a thread of its own, and the one-shot
// datagrams of session discovery. IPv4 only. The engine's session protocol lives in net/;
// this layer moves bytes and reports what the connections do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::platform::net {

// ---- Addresses ----------------------------------------------------------------------------------
struct Address {
  std::uint32_t host = 0;  // IPv4, host byte order (127.0.0.1 is 0x7F000001)
  std::uint16_t port = 0;
  bool operator==(const Address&) const = default;
};

constexpr std::uint32_t kAnyHost = 0;
constexpr std::uint32_t kLoopbackHost = 0x7F000001;
constexpr std::uint32_t kBroadcastHost = 0xFFFFFFFF;

// "host[:port]": a dotted quad or a name resolved to IPv4; the port from the text or
// `defaultPort`. Nullopt for an empty host, a bad port or a name that does not resolve.
std::optional<Address> ParseAddress(std::string_view text, std::uint16_t defaultPort);
bool IsLoopback(const Address& address);
std::string FormatAddress(const Address& address);  // "a.b.c.d:port"

// ---- Host ----------------------------------------------------------------------------------------
using PeerId = std::uint32_t;  // one connection, never reused within a host; 0 is none

enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1, Control = 2 };

struct Event {
  enum class Kind { Connected, Disconnected, Received } kind = Kind::Received;
  PeerId peer = 0;
  Channel channel = Channel::Reliable;
  std::vector<std::uint8_t> data;  // Received only
};

struct HostOptions {
  Address bind;                     // port 0: any free port
  std::size_t maxPeers = 64;
  std::uint32_t timeoutMs = 5000;   // a silent peer, or a connection that never completes
  int lossPercent = 0;              // arriving session datagrams dropped on purpose (0..100), seeded
  std::uint32_t lossSeed = 1;
  std::size_t maxPacket = 32u << 20;         // largest message either way
  std::size_t queueMessages = 65536;         // arrivals held until the engine takes them
  std::size_t queueBytes = std::size_t{64} << 20;
};

// Counters a host keeps about what it refused.
struct HostStats {
  std::uint64_t droppedUnreliable = 0;  // past the queue bounds
  std::uint64_t peersCutOff = 0;        // whose reliable traffic would pass the bounds
  std::uint64_t droppedOnPurpose = 0;   // by the loss setting
};

class Host {
 public:
  virtual ~Host() = default;
  // Opens a host and starts its service thread; null when the address cannot be bound.
  static std::unique_ptr<Host> Open(const HostOptions& options);

  virtual Address address() const = 0;  // as bound (the port chosen when 0 was asked)
  // Starts a connection; its Connected or Disconnected event tells how it went. 0 on failure.
  virtual PeerId connect(const Address& to) = 0;
  // Queues a message on the channel (Reliable and Control are reliable and ordered);
  // false when the peer is not connected or the message is too large.
  virtual bool send(PeerId peer, Channel channel, const void* data, std::size_t size) = 0;
  virtual void disconnect(PeerId peer) = 0;  // at once; the peer gets notice, no event here
  virtual std::optional<Address> peerAddress(PeerId peer) const = 0;
  // Takes what has arrived by now on the calling thread (nothing when another thread is at it).
  virtual void service() = 0;
  // The next arrival or connection change, in the order they happened.
  virtual bool poll(Event& out) = 0;
  // Gives back queue room once a message of `bytes` taken by poll has been used up.
  virtual void release(std::size_t bytes) = 0;
  virtual HostStats stats() const = 0;
  // Datagrams beginning with `magic`, at least `minQuery` bytes long, are answered with `answer`
  // (empty: not answered) from the host's own socket; other datagrams with the magic are ignored.
  virtual void setDiscoveryAnswer(std::uint32_t magic, std::size_t minQuery, std::vector<std::uint8_t> answer) = 0;
};

// ---- Discovery ------------------------------------------------------------------------------------
struct Datagram {
  Address from;
  std::vector<std::uint8_t> bytes;
};

// Sends `query` to `to` (broadcast allowed) from a fresh socket bound to `bindHost` and gathers
// answers of at most `maxAnswerBytes` for `waitMs` (or until `maxAnswers` arrived). The query
// goes out three times across the wait, so one lost datagram does not hide a session; the
// caller drops repeated answers.
std::vector<Datagram> Discover(const Address& to, std::uint32_t bindHost, const std::vector<std::uint8_t>& query,
                               std::uint32_t waitMs, std::size_t maxAnswers, std::size_t maxAnswerBytes);

}  // namespace zarvo::platform::net
