// The transport host over ENet. ENet is not thread-safe, so every call on the host is made under
// one lock: by the program's thread when it looks for arrivals (so a program that polls takes
// them at once), by the service thread whenever the program has not looked for a few
// milliseconds (so peers are answered even while the program is busy loading), and by the
// engine's sends. Arrivals go into a bounded queue that the engine polls.
#include <arpa/inet.h>
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

#include "platform/net/net.h"

namespace zarvo::platform::net {

bool EnsureEnet();  // address.cpp

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChannels = 3;
constexpr std::uint32_t kServiceWaitMs = 5;
constexpr enet_uint32 kMaxResendWaitMs = 500;

ENetAddress ToEnet(const Address& a) {
  ENetAddress out{};
  out.host = htonl(a.host);
  out.port = a.port;
  return out;
}

Address FromEnet(const ENetAddress& a) { return Address{ntohl(a.host), a.port}; }

class EnetHost final : public Host {
 public:
  EnetHost(ENetHost* host, const HostOptions& options) : host_(host), options_(options), rng_(options.lossSeed) {
    thread_ = std::thread([this] { run(); });
  }

  ~EnetHost() override {
    stop_ = true;
    thread_.join();
    {
      std::lock_guard lock(hostMutex_);
      for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
      enet_host_flush(host_);
      enet_host_destroy(host_);
    }
  }

  Address address() const override { return FromEnet(host_->address); }

  PeerId connect(const Address& to) override {
    std::lock_guard lock(hostMutex_);
    const ENetAddress address = ToEnet(to);
    ENetPeer* peer = enet_host_connect(host_, &address, kChannels, 0);
    if (peer == nullptr) return 0;
    configure(peer);
    const PeerId id = remember(peer);
    enet_host_flush(host_);
    return id;
  }

  bool send(PeerId id, Channel channel, const void* data, std::size_t size) override {
    if (size > host_->maximumPacketSize) return false;
    std::lock_guard lock(hostMutex_);
    ENetPeer* peer = find(id);
    if (peer == nullptr || peer->state != ENET_PEER_STATE_CONNECTED) return false;
    const enet_uint32 flags = channel == Channel::Unreliable ? 0 : ENET_PACKET_FLAG_RELIABLE;
    ENetPacket* packet = enet_packet_create(data, size, flags);
    if (packet == nullptr) return false;
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) != 0) {
      enet_packet_destroy(packet);
      return false;
    }
    enet_host_flush(host_);
    return true;
  }

  void disconnect(PeerId id) override {
    std::lock_guard lock(hostMutex_);
    if (ENetPeer* peer = find(id)) {
      forget(peer);
      enet_peer_disconnect_now(peer, 0);
      enet_host_flush(host_);
    }
  }

  std::optional<Address> peerAddress(PeerId id) const override {
    std::lock_guard lock(hostMutex_);
    const auto it = peers_.find(id);
    if (it == peers_.end()) return std::nullopt;
    return FromEnet(it->second->address);
  }

  void service() override {
    std::unique_lock lock(hostMutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    serviceLocked();
    programServiced_ = Clock::now().time_since_epoch().count();
  }

  bool poll(Event& out) override {
    std::lock_guard lock(queueMutex_);
    if (queue_.empty()) return false;
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }

  void release(std::size_t bytes) override {
    std::lock_guard lock(queueMutex_);
    if (queuedMessages_ > 0) --queuedMessages_;
    queuedBytes_ -= std::min(queuedBytes_, bytes);
  }

  HostStats stats() const override {
    std::lock_guard lock(queueMutex_);
    return stats_;
  }

  void setDiscoveryAnswer(std::uint32_t magic, std::size_t minQuery, std::vector<std::uint8_t> answer) override {
    std::lock_guard lock(hostMutex_);
    discoveryMagic_ = magic;
    discoveryMinQuery_ = minQuery;
    discoveryAnswer_ = std::move(answer);
  }

 private:
  // The host whose service call is running on this thread, for the datagram hook.
  static thread_local EnetHost* servicing_;

  void configure(ENetPeer* peer) const {
    enet_peer_timeout(peer, 0, options_.timeoutMs, options_.timeoutMs);
    enet_peer_ping_interval(peer, std::max<std::uint32_t>(50, std::min<std::uint32_t>(500, options_.timeoutMs / 4)));
  }

  PeerId remember(ENetPeer* peer) {
    const PeerId id = nextId_++;
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    peers_[id] = peer;
    return id;
  }

  void forget(ENetPeer* peer) {
    peers_.erase(IdOf(peer));
    peer->data = nullptr;
  }

  static PeerId IdOf(const ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
  }

  ENetPeer* find(PeerId id) const {
    const auto it = peers_.find(id);
    return it == peers_.end() ? nullptr : it->second;
  }

  // Takes every datagram that has arrived, sends what is due (acknowledgements, resends) and
  // queues the events; the caller holds the host's lock.
  void serviceLocked() {
    servicing_ = this;
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) handle(event);
    servicing_ = nullptr;
    for (auto& [id, peer] : peers_) CapResendWait(peer);
  }

  // ENet doubles a reliable message's resend wait each time it goes unanswered, without limit:
  // on a lossy link one unlucky message then holds up everything behind it for many seconds.
  // The wait is kept at most kMaxResendWaitMs (never under ENet's own estimate of the round
  // trip); a peer that answers nothing at all still times out as before.
  static void CapResendWait(ENetPeer* peer) {
    if (peer->state != ENET_PEER_STATE_CONNECTED) return;
    const enet_uint32 cap = std::max(kMaxResendWaitMs, peer->roundTripTime + 4 * peer->roundTripTimeVariance);
    for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands); it != enet_list_end(&peer->sentReliableCommands);
         it = enet_list_next(it)) {
      auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
      command->roundTripTimeout = std::min(command->roundTripTimeout, cap);
    }
  }

  // While the program looks for arrivals itself this thread keeps out of its way (two threads
  // woken by every datagram would fight over the lock); once the program has not looked for a
  // while (a long load, a slow frame) it serves the host on every datagram.
  void run() {
    const auto idle = std::chrono::milliseconds(kServiceWaitMs);
    while (!stop_) {
      const Clock::time_point looked{Clock::duration(programServiced_.load())};
      if (const Clock::time_point now = Clock::now(); now - looked < idle) {
        std::this_thread::sleep_until(looked + idle);
        continue;
      }
      {
        std::lock_guard lock(hostMutex_);
        serviceLocked();
      }
      enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
      enet_socket_wait(host_->socket, &condition, kServiceWaitMs);
    }
  }

  void handle(ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        PeerId id = IdOf(event.peer);
        if (id == 0) {
          configure(event.peer);
          id = remember(event.peer);
        }
        push(Event{Event::Kind::Connected, id, Channel::Control, {}});
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const PeerId id = IdOf(event.peer);
        if (id != 0) {
          forget(event.peer);
          push(Event{Event::Kind::Disconnected, id, Channel::Control, {}});
        }
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE:
        receive(event);
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  // Holds the arrival when the bounds allow; past them an unreliable message is dropped and
  // counted, and a peer whose reliable traffic would pass them is cut off (reported as left).
  void receive(const ENetEvent& event) {
    const PeerId id = IdOf(event.peer);
    if (id == 0) return;
    const auto channel = static_cast<Channel>(std::min<int>(event.channelID, 2));
    const std::size_t size = event.packet->dataLength;
    {
      std::lock_guard lock(queueMutex_);
      if (queuedMessages_ < options_.queueMessages && queuedBytes_ + size <= options_.queueBytes) {
        ++queuedMessages_;
        queuedBytes_ += size;
        queue_.push_back(Event{Event::Kind::Received, id, channel,
                               std::vector<std::uint8_t>(event.packet->data, event.packet->data + size)});
        return;
      }
      if (channel == Channel::Unreliable) {
        ++stats_.droppedUnreliable;
        return;
      }
      ++stats_.peersCutOff;
    }
    forget(event.peer);
    enet_peer_disconnect_now(event.peer, 0);
    push(Event{Event::Kind::Disconnected, id, Channel::Control, {}});
  }

  void push(Event event) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(event));
  }

  // ENet's hook on every arriving datagram: answers discovery queries and drops some session
  // datagrams on purpose (the loss setting). 1 means the datagram was consumed.
  static int Intercept(ENetHost* host, ENetEvent*) {
    EnetHost* self = servicing_;
    if (self == nullptr) return 0;
    if (self->answerDiscovery(host)) return 1;
    if (self->options_.lossPercent > 0 && static_cast<int>(self->rng_() % 100) < self->options_.lossPercent) {
      std::lock_guard lock(self->queueMutex_);
      ++self->stats_.droppedOnPurpose;
      return 1;
    }
    return 0;
  }

  // True when the datagram just received carries the discovery magic (answered when it is a
  // whole query and there is something to say).
  bool answerDiscovery(ENetHost* host) {
    std::uint32_t magic = 0;
    if (discoveryMagic_ == 0 || host->receivedDataLength < sizeof magic) return false;
    std::memcpy(&magic, host->receivedData, sizeof magic);
    if (magic != discoveryMagic_) return false;
    if (host->receivedDataLength >= discoveryMinQuery_ && !discoveryAnswer_.empty()) {
      ENetBuffer buffer{discoveryAnswer_.data(), discoveryAnswer_.size()};
      enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    }
    return true;
  }

 public:
  static void Install(ENetHost* host) { host->intercept = Intercept; }

 private:
  ENetHost* host_;
  HostOptions options_;
  std::minstd_rand rng_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<Clock::rep> programServiced_{0};  // when the program's thread last served the host

  mutable std::mutex hostMutex_;  // every ENet call, the peer table and the discovery answer
  std::unordered_map<PeerId, ENetPeer*> peers_;
  PeerId nextId_ = 1;
  std::uint32_t discoveryMagic_ = 0;
  std::size_t discoveryMinQuery_ = 0;
  std::vector<std::uint8_t> discoveryAnswer_;

  mutable std::mutex queueMutex_;  // the arrivals and their bounds
  std::deque<Event> queue_;
  std::size_t queuedMessages_ = 0;
  std::size_t queuedBytes_ = 0;
  HostStats stats_;
};

thread_local EnetHost* EnetHost::servicing_ = nullptr;

}  // namespace

std::unique_ptr<Host> Host::Open(const HostOptions& options) {
  if (!EnsureEnet()) return nullptr;
  const ENetAddress bind = ToEnet(options.bind);
  ENetHost* host = enet_host_create(&bind, options.maxPeers, kChannels, 0, 0);
  if (host == nullptr) return nullptr;
  host->maximumPacketSize = options.maxPacket;
  host->maximumWaitingData = std::max(options.maxPacket, options.queueBytes);
  // enet_host_create keeps the asked port; read the one the system chose back from the socket.
  ENetAddress bound{};
  if (enet_socket_get_address(host->socket, &bound) == 0) host->address.port = bound.port;
  host->address.host = bind.host;
  EnetHost::Install(host);
  return std::make_unique<EnetHost>(host, options);
}

}  // namespace zarvo::platform::net
