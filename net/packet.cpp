/*
 * Checks packets that arrive from the network and builds outgoing ones. A packet is an 8-byte
 * little-endian header (type, then payload size) followed by the payload. CheckPacket reads the
 * header and requires the declared size to equal the bytes that followed and to stay within the
 * cap. It then applies one rule per type, handing pictures, sounds and meshes to the memblock
 * layout checks. MakePacket and WritePacketHeader write that same header layout for outgoing
 * packets.
 */
#include "net/packet.h"

#include <cstring>

#include "files/memblock_layout.h"

namespace zarvo::net {

namespace {

// Pictures travel as the 16- and 32-bit pixels of their surfaces, exactly filling the payload.
bool PictureOk(std::span<const std::uint8_t> payload) {
  // CheckPicture must succeed and 24-bit depth is refused. The pixel bytes it reports must also
  // account for every byte after the picture header, so no trailing bytes pass.
  memblock_layout::Picture picture;
  return memblock_layout::CheckPicture(payload, &picture) == 0 && picture.depth != 24 &&
         picture.dataBytes == payload.size() - memblock_layout::kPictureHeaderBytes;
}

}  // namespace

PacketFault CheckPacket(const std::uint8_t* packet, std::size_t size, std::size_t payloadCap) {
  if (size < kPacketHeader) return PacketFault::Short;
  const std::span<const std::uint8_t> whole(packet, size);
  const std::uint32_t type = memblock_layout::Word(whole, 0);
  const std::uint32_t declared = memblock_layout::Word(whole, 4);
  const std::size_t payloadSize = size - kPacketHeader;
  const std::span<const std::uint8_t> payload = whole.subspan(kPacketHeader);
  // The size test runs before the cap test, so a header that misstates the arrived bytes is
  // reported as a mismatch even when the packet is also too large.
  if (declared != payloadSize) return PacketFault::SizeMismatch;
  if (payloadSize > payloadCap) return PacketFault::TooLarge;
  switch (type) {
    case kInteger:
    case kFloat:
      return payloadSize == 4 ? PacketFault::None : PacketFault::ScalarSize;
    case kString:
      // A string must end in a zero byte so it can be read as C text without running past the
      // payload; an empty payload fails as well.
      return payloadSize > 0 && payload.back() == 0 ? PacketFault::None : PacketFault::Unterminated;
    case kMemblock:
      return payloadSize > 0 ? PacketFault::None : PacketFault::Layout;
    case kImage:
    case kBitmap:
      return PictureOk(payload) ? PacketFault::None : PacketFault::Layout;
    case kSound:
      return memblock_layout::CheckSound(payload, nullptr) == 0 ? PacketFault::None : PacketFault::Layout;
    case kMesh:
      return memblock_layout::CheckMesh(payload, nullptr) == 0 ? PacketFault::None : PacketFault::Layout;
    default:
      return PacketFault::UnknownType;
  }
}

void WritePacketHeader(std::uint8_t* at, std::uint32_t type, std::size_t size) {
  const std::uint32_t header[2] = {type, static_cast<std::uint32_t>(size)};
  // Byte i takes byte i%4 of header word i/4, so the header is little-endian on any machine: type
  // 3 with 5 payload bytes gives 03 00 00 00 05 00 00 00.
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(header[i / 4] >> (8 * (i % 4)));
}

std::vector<std::uint8_t> MakePacket(std::uint32_t type, const void* payload, std::size_t size) {
  std::vector<std::uint8_t> packet(kPacketHeader + size);
  WritePacketHeader(packet.data(), type, size);
  // The copy is skipped for an empty payload, where the payload pointer may be null.
  if (size > 0) std::memcpy(packet.data() + kPacketHeader, payload, size);
  return packet;
}

}  // namespace zarvo::net
