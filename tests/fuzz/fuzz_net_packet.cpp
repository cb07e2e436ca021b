// Message packets as they arrive from the network: the header, size and block-layout checks
// must hold for any bytes, and a packet they pass must be safe to read as its type says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <span>

#include "files/memblock_layout.h"
#include "net/packet.h"

using namespace zarvo::net;
using zarvo::memblock_layout::Word;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::size_t cap : {kDefaultPayloadCap, std::size_t{64}}) {
    if (CheckPacket(data, size, cap) != PacketFault::None) continue;
    const std::span<const std::uint8_t> packet(data, size);
    const std::uint32_t type = Word(packet, 0);
    const std::size_t payload = size - kPacketHeader;
    if (Word(packet, 4) != payload || payload > cap) std::abort();
    if ((type == kInteger || type == kFloat) && payload != 4) std::abort();
    if (type == kString && data[size - 1] != 0) std::abort();
    if (type == kImage || type == kBitmap) {
      const std::uint64_t w = Word(packet, 8), h = Word(packet, 12), d = Word(packet, 16);
      if ((d != 16 && d != 32) || w * h * (d / 8) + zarvo::memblock_layout::kPictureHeaderBytes != payload) std::abort();
    }
  }
  return 0;
}
