// The session protocol's frames: messages between players, the host's control messages, and
// the datagrams of session discovery. Every decoder checks lengths and counts before reading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/net.h"

namespace zarvo::net {

using Guid = std::array<std::uint8_t, 16>;

// {7D2F0893-0B73-48FF-AE7F-6683EC726B21}: every session this engine creates or looks for.
extern const Guid kApplicationGuid;

constexpr std::size_t kMaxName = 255;     // bytes kept of any name
constexpr std::size_t kMaxPlayers = 255;

// ---- Frames ---------------------------------------------------------------------------------------
enum class FrameKind : std::uint8_t {
  Data = 0x01,           // from, to, packet
  Join = 0x10,           // joiner to host: application, instance, player name
  Welcome = 0x11,        // host to joiner: your id, the session, every player
  Refuse = 0x12,         // host to joiner: reason
  PlayerAdded = 0x13,    // host to all: a player and the address of the program that has it
  PlayerRemoved = 0x14,  // host to all: a player id
  CreatePlayer = 0x15,   // player's program to host: tag, name
  PlayerCreated = 0x16,  // host to that program: tag, id (0: refused)
  DestroyPlayer = 0x17,  // player's program to host: id
};

enum class RefuseReason : std::uint8_t { Full = 1, WrongSession = 2, NotHosting = 3 };

struct SessionInfo {
  Guid instance{};
  Guid application{};
  std::string name;
  std::uint32_t current = 0, maximum = 0;
  std::uint8_t kind = 1;
};

struct PlayerInfo {
  std::uint32_t id = 0;
  platform::net::Address node;  // 0:0 = the program that sent the frame
  std::string name;
};

struct DataFrame {
  std::uint32_t from = 0, to = 0;
  const std::uint8_t* packet = nullptr;
  std::size_t size = 0;
};

struct Control {
  FrameKind kind = FrameKind::Join;
  std::uint32_t id = 0;   // Welcome: yours; PlayerAdded, PlayerRemoved, DestroyPlayer, PlayerCreated: the player
  std::uint32_t tag = 0;  // CreatePlayer, PlayerCreated
  RefuseReason reason = RefuseReason::Full;
  SessionInfo session;              // Join: application and instance; Welcome: all of it
  std::vector<PlayerInfo> players;  // Welcome: every player; PlayerAdded: the one
  std::string name;                 // Join, CreatePlayer
};

constexpr std::size_t kDataHeader = 9;  // kind, from, to: what a data frame puts before its packet
std::vector<std::uint8_t> EncodeData(std::uint32_t from, std::uint32_t to, const std::vector<std::uint8_t>& packet);
// The data frame's header, written at the start of a frame whose packet follows it.
void WriteDataHeader(std::uint8_t* at, std::uint32_t from, std::uint32_t to);
std::vector<std::uint8_t> Encode(const Control& control);
// False for anything malformed: short, trailing bytes, an unknown kind, counts past the limits.
bool DecodeData(const std::vector<std::uint8_t>& frame, DataFrame& out);
bool Decode(const std::vector<std::uint8_t>& frame, Control& out);

// ---- Discovery ------------------------------------------------------------------------------------
constexpr std::uint32_t kQueryMagic = 0x514E565A;   // "ZVNQ"
constexpr std::uint32_t kAnswerMagic = 0x414E565A;  // "ZVNA"
constexpr std::size_t kMaxAnswerSize = 4 + 16 + 16 + 4 + 4 + 1 + 1 + kMaxName;
// A query is never smaller than the largest answer, so an answer cannot amplify traffic.
constexpr std::size_t kQuerySize = 320;
static_assert(kQuerySize >= kMaxAnswerSize);

std::vector<std::uint8_t> EncodeQuery(const Guid& application);
std::vector<std::uint8_t> EncodeAnswer(const SessionInfo& session);
bool DecodeAnswer(const std::vector<std::uint8_t>& datagram, SessionInfo& out);

}  // namespace zarvo::net
