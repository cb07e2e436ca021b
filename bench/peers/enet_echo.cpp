// The second program of the plain ENet benchmarks: connects to the benchmark's host, sends every
// unreliable packet back, and answers each BATCH reliable packets with a reliable packet of
// ANSWER bytes (the size of the engine's 1 x 1 picture message). Ends when the connection does.
//   zarvo-bench-enet-echo PORT BATCH ANSWER
#include <enet/enet.h>

#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4 || enet_initialize() != 0) return 1;
  const int batch = std::atoi(argv[2]);
  const std::vector<enet_uint8> done(static_cast<std::size_t>(std::atoi(argv[3])), 0);
  ENetHost* host = enet_host_create(nullptr, 1, 3, 0, 0);
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = static_cast<enet_uint16>(std::atoi(argv[1]));
  ENetPeer* peer = host != nullptr ? enet_host_connect(host, &address, 3, 0) : nullptr;
  if (peer == nullptr) return 2;
  int packets = 0;
  ENetEvent event;
  // As a game's loop polls (the engine's echo does the same): the host serviced without
  // waiting, the processor given away when nothing came.
  for (int result; (result = enet_host_service(host, &event, 0)) >= 0;) {
    if (result == 0) {
      std::this_thread::yield();
      continue;
    }
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
    if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
    if ((event.packet->flags & ENET_PACKET_FLAG_RELIABLE) == 0) {
      enet_peer_send(peer, event.channelID, enet_packet_create(event.packet->data, event.packet->dataLength, 0));
      enet_host_flush(host);
    } else if (++packets == batch) {
      packets = 0;
      enet_peer_send(peer, 0, enet_packet_create(done.data(), done.size(), ENET_PACKET_FLAG_RELIABLE));
      enet_host_flush(host);
    }
    enet_packet_destroy(event.packet);
  }
  enet_host_destroy(host);
  enet_deinitialize();
  return 0;
}
