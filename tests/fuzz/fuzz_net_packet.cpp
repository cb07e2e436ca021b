// Message packets as they arrive from the network: the header, size and block-layout checks
// must hold for any bytes, and a packet they pass must be safe to read as its type says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/memblock_layout.h"
#include "net/packet.h"

using namespace zarvo::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::size_t cap : {kDefaultPayloadCap, std::size_t{64}}) {
    if (CheckPacket(data, size, cap) != PacketFault::None) continue;
    const std::uint32_t type = layout::ReadU32(data);
    const std::size_t payload = size - kPacketHeader;
    if (layout::ReadU32(data + 4) != payload || payload > cap) std::abort();
    if ((type == kInteger || type == kFloat) && payload != 4) std::abort();
    if (type == kString && data[size - 1] != 0) std::abort();
    if (type == kImage || type == kBitmap) {
      const std::uint64_t w = layout::ReadU32(data + 8), h = layout::ReadU32(data + 12), d = layout::ReadU32(data + 16);
      if (w * h * (d / 8) + layout::kPictureHeader != payload) std::abort();
    }
  }
  return 0;
}
