// The message packet two programs exchange: type, payload size, payload (little-endian), and
// the checks every packet from the network passes before a program sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarvo::net {

enum PacketType : std::uint32_t {
  kInteger = 1,
  kFloat = 2,
  kString = 3,
  kMemblock = 4,
  kImage = 5,
  kBitmap = 6,
  kSound = 7,
  kMesh = 8,
};

constexpr std::size_t kPacketHeader = 8;
constexpr std::size_t kDefaultPayloadCap = std::size_t{32} << 20;  // 32 MiB

// Why a packet was refused; None when it is sound.
enum class PacketFault {
  None,
  Short,           // under the 8-byte header
  SizeMismatch,    // the size field is not what arrived after the header
  UnknownType,     // not 1 to 8
  ScalarSize,      // an integer or float payload that is not 4 bytes
  Unterminated,    // a string payload without a zero byte at its end
  TooLarge,        // a payload past the cap
  Layout,          // a memblock, picture, sound or mesh block whose header does not fit it
};

// Checks a packet as it arrived (header and payload).
PacketFault CheckPacket(const std::uint8_t* packet, std::size_t size, std::size_t payloadCap);

// A packet of `type` around `size` payload bytes.
std::vector<std::uint8_t> MakePacket(std::uint32_t type, const void* payload, std::size_t size);
// The 8-byte header of a packet of `type` with `size` payload bytes, written at `at`.
void WritePacketHeader(std::uint8_t* at, std::uint32_t type, std::size_t size);

}  // namespace zarvo::net
