// IPv4 addresses in text, and the one-shot datagrams of session discovery.
#include <arpa/inet.h>
#include <enet/enet.h>

#include <chrono>
#include <charconv>
#include <mutex>
#include <string>

#include "platform/net/net.h"

namespace zarvo::platform::net {

// Turns IPv4 addresses to and from text and sends discovery queries through ENet's socket calls.
// ParseAddress and Discover both call EnsureEnet before touching ENet; call_once makes the first
// result stick for every thread, so a failed enet_initialize is never retried. Addresses stay in
// host byte order and pass through htonl or ntohl only where ENet structures are filled or read.
bool EnsureEnet() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = enet_initialize() == 0; });
  return ready;
}

std::optional<Address> ParseAddress(std::string_view text, std::uint16_t defaultPort) {
  std::string_view hostText = text;
  std::uint16_t port = defaultPort;
  if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    hostText = text.substr(0, colon);
    const std::string_view portText = text.substr(colon + 1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // Rejects text after the colon that is empty, has trailing characters, or is 0 or above 65535,
    // such as "12a" or "70000".
    if (error != std::errc{} || end != portText.data() + portText.size() || value == 0 || value > 65535) {
      return std::nullopt;
    }
    port = static_cast<std::uint16_t>(value);
  }
  if (hostText.empty() || hostText.size() > 255 || !EnsureEnet()) return std::nullopt;
  ENetAddress address{};
  const std::string name(hostText);
  // An embedded NUL would silently cut the name short at c_str, so it is refused rather than
  // resolved as a different host.
  if (name.find('\0') != std::string::npos || enet_address_set_host(&address, name.c_str()) != 0) {
    return std::nullopt;
  }
  return Address{ntohl(address.host), port};
}

bool IsLoopback(const Address& address) { return (address.host >> 24) == 127; }

std::string FormatAddress(const Address& a) {
  return std::to_string(a.host >> 24) + "." + std::to_string((a.host >> 16) & 255) + "." +
         std::to_string((a.host >> 8) & 255) + "." + std::to_string(a.host & 255) + ":" + std::to_string(a.port);
}

std::vector<Datagram> Discover(const Address& to, std::uint32_t bindHost, const std::vector<std::uint8_t>& query,
                               std::uint32_t waitMs, std::size_t maxAnswers, std::size_t maxAnswerBytes) {
  constexpr int kSends = 3;
  std::vector<Datagram> answers;
  if (!EnsureEnet()) return answers;
  const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (socket == ENET_SOCKET_NULL) return answers;
  // Nonblocking, so the receive loop never stalls past the deadline; broadcast lets `to` be
  // kBroadcastHost.
  enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
  enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);
  ENetAddress bind{};
  bind.host = htonl(bindHost);
  ENetAddress target{};
  target.host = htonl(to.host);
  target.port = to.port;
  ENetBuffer out{const_cast<std::uint8_t*>(query.data()), query.size()};
  if (enet_socket_bind(socket, &bind) != 0 || enet_socket_send(socket, &target, &out, 1) < 0) {
    enet_socket_destroy(socket);
    return answers;
  }
  // One byte more than an answer may have, so a longer one shows as too long.
  std::vector<std::uint8_t> buffer(maxAnswerBytes + 1);
  using std::chrono::milliseconds;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + milliseconds(waitMs);
  int sent = 1;
  while (answers.size() < maxAnswers) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    // Spreads the sends evenly: with waitMs 900 the query goes out at 0, 300 and 600 ms.
    const auto nextSend = start + milliseconds(waitMs) * sent / kSends;
    if (sent < kSends && now >= nextSend) {
      enet_socket_send(socket, &target, &out, 1);
      ++sent;
      continue;
    }
    const auto until = sent < kSends ? std::min(nextSend, deadline) : deadline;
    // duration_cast truncates, so 0.4 ms left would become a zero wait and spin; adding 1 always
    // waits at least a millisecond.
    const auto left = std::chrono::duration_cast<milliseconds>(until - now).count() + 1;
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    if (enet_socket_wait(socket, &condition, static_cast<enet_uint32>(left)) != 0) break;
    if ((condition & ENET_SOCKET_WAIT_RECEIVE) == 0) continue;
    ENetAddress from{};
    ENetBuffer in{buffer.data(), buffer.size()};
    const int received = enet_socket_receive(socket, &from, &in, 1);
    // A datagram filling the extra buffer byte is longer than maxAnswerBytes and is skipped.
    if (received <= 0 || static_cast<std::size_t>(received) > maxAnswerBytes) continue;
    answers.push_back(Datagram{Address{ntohl(from.host), from.port},
                               std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + received)});
  }
  enet_socket_destroy(socket);
  return answers;
}

}  // namespace zarvo::platform::net
