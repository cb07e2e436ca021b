// Messages: sending each kind, the receive queue and the current message. A packet from the
// network becomes a message only after its header, its size and, for blocks, the block's own
// header have been checked; its sender is the connection it came on.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <span>

#include "bitmap/bitmap_internal.h"
#include "core/result_string.h"
#include "files/memblock_internal.h"
#include "files/memblock_layout.h"
#include "image/image_internal.h"
#include "net/multiplayer.h"
#include "net/multiplayer_internal.h"
#include "net/state_internal.h"

namespace zarvo::net {
namespace {

constexpr int kMaxImage = 22'000'000;
constexpr int kMaxItem = 21'999'999;  // bitmaps (from 0), sounds and meshes (from 1)

void Refuse(PacketFault fault) {
  MultiplayerState& s = State();
  s.lastFault = fault;
  ++s.refusedPackets;
}

bool IsLocalPlayer(std::uint32_t id) {
  const Player* p = FindPlayer(id);
  return p != nullptr && p->local;
}

using Bytes = std::span<const std::uint8_t>;

// A data frame around a packet of `type` whose payload is `parts` one after another, made in one
// buffer; the sender and receiver are written when it is sent.
std::vector<std::uint8_t> PacketFrame(std::uint32_t type, std::initializer_list<Bytes> parts) {
  std::size_t size = 0;
  for (Bytes part : parts) size += part.size();
  std::vector<std::uint8_t> frame(kDataHeader + kPacketHeader + size);
  WritePacketHeader(frame.data() + kDataHeader, type, size);
  std::uint8_t* at = frame.data() + kDataHeader + kPacketHeader;
  for (Bytes part : parts) {
    if (!part.empty()) std::memcpy(at, part.data(), part.size());
    at += part.size();
  }
  return frame;
}

// Sends a frame made by PacketFrame to a player number (0: every other program); the silent
// codes of the send commands on failure.
void SendFrame(int player, std::vector<std::uint8_t>& frame, bool guaranteed) {
  MultiplayerState& s = State();
  if (frame.size() - kDataHeader - kPacketHeader > s.settings.payloadCap) return Discard(8506);
  WriteDataHeader(frame.data(), s.localId, player == 0 ? 0 : IdOfNumber(player));
  const pnet::Channel channel = guaranteed ? pnet::Channel::Reliable : pnet::Channel::Unreliable;
  if (player == 0) {
    std::vector<pnet::PeerId> sent;
    for (const Player& p : s.players) {
      if (p.local || p.peer == 0 || std::find(sent.begin(), sent.end(), p.peer) != sent.end()) continue;
      sent.push_back(p.peer);
      if (!s.host->send(p.peer, channel, frame.data(), frame.size())) Discard(8506);
    }
    return;
  }
  const Player* target = FindPlayer(IdOfNumber(player));
  if (target == nullptr) return Discard(8514);
  if (target->local) {  // a player of this program: straight into the queue
    s.queue.push_back(Message{std::vector<std::uint8_t>(frame.begin() + kDataHeader, frame.end()), s.localId, target->id, 0});
    return;
  }
  if (target->peer == 0 || !s.host->send(target->peer, channel, frame.data(), frame.size())) Discard(8506);
}

// The checks every send makes before its item: the number, a session, a player behind it.
bool SendAllowed(int player) {
  MultiplayerState& s = State();
  if (player < 0 || player > 255) {
    s.errors.report(8512);
    return false;
  }
  if (s.state == 0 || !s.host) {
    Discard(8513);
    return false;
  }
  Drain();  // players who left since the last look are not sent to
  if (player != 0 && FindPlayer(IdOfNumber(player)) == nullptr) {
    Discard(8514);
    return false;
  }
  return true;
}

void SendScalar(int player, std::uint32_t type, const void* value, std::size_t size) {
  if (!SendAllowed(player)) return;
  std::vector<std::uint8_t> frame = PacketFrame(type, {Bytes(static_cast<const std::uint8_t*>(value), size)});
  SendFrame(player, frame, false);
}

// Sends a picture in the image and bitmap block layout: width, height, depth, pixels.
void SendPicture(int player, std::uint32_t type, int width, int height, int depth, Bytes pixels, bool guaranteed) {
  const std::uint32_t header[3] = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                   static_cast<std::uint32_t>(depth)};
  std::vector<std::uint8_t> frame =
      PacketFrame(type, {Bytes(reinterpret_cast<const std::uint8_t*>(header), sizeof header), pixels});
  SendFrame(player, frame, guaranteed);
}

// The current message's payload when it is of `type`, else null.
const std::vector<std::uint8_t>* PayloadOf(std::uint32_t type) {
  const CurrentMessage& m = State().current;
  return m.type == type ? &m.payload : nullptr;
}

// A checked image or bitmap payload: its header words and its pixels.
struct Picture {
  int width = 0, height = 0, depth = 0;
  Bytes pixels;
};
Picture PictureOf(Bytes block) {
  return {static_cast<int>(memblock_layout::Word(block, 0)), static_cast<int>(memblock_layout::Word(block, 4)),
          static_cast<int>(memblock_layout::Word(block, 8)), block.subspan(memblock_layout::kPictureHeaderBytes)};
}

// Sends object `id` as the memblock the memblock module would make of it, written straight into
// the frame. `absent` is reported when the object's module is not running.
void SendConverted(int player, std::uint32_t type, memblock::Kind kind, int id, bool guaranteed, int absent) {
  const memblock::ConversionRow& row = memblock::Conversion(kind);
  if (row.get == nullptr) return State().errors.report(absent);
  std::vector<std::uint8_t> frame;
  const int code = row.get(id, [&](const memblock::Shape& shape) -> std::uint8_t* {
    if (shape.dataBytes > State().settings.payloadCap) return nullptr;
    const std::size_t size = row.headerBytes + static_cast<std::size_t>(shape.dataBytes);
    frame.assign(kDataHeader + kPacketHeader + size, 0);
    WritePacketHeader(frame.data() + kDataHeader, type, size);
    const std::span<std::uint8_t> block(frame.data() + kDataHeader + kPacketHeader, size);
    for (std::size_t i = 0; i < row.headerBytes / 4 && i < std::size(shape.words); ++i) {
      memblock_layout::PutWord(block, i * 4, shape.words[i]);
    }
    return block.data() + row.headerBytes;
  });
  if (code == memblock::kNoPlace) return Discard(8506);  // larger than a message may be
  if (code == memblock::kReported) return;
  if (code != 0) return State().errors.report(code);
  SendFrame(player, frame, guaranteed);
}

// Makes object `id` from the current message when it is of `type`, as the memblock module makes
// one from a memblock; `cannotMake` is reported when the object's module is not running or the
// block does not describe an object it can make.
void MakeConverted(std::uint32_t type, memblock::Kind kind, int id, int cannotMake) {
  const std::vector<std::uint8_t>* p = PayloadOf(type);
  if (p == nullptr) return;
  const memblock::ConversionRow& row = memblock::Conversion(kind);
  if (row.set == nullptr) return State().errors.report(cannotMake);
  if (const int code = row.checkTarget != nullptr ? row.checkTarget(id) : 0; code != 0) return State().errors.report(code);
  const std::span<const std::uint8_t> block(p->data(), p->size());
  if (row.check != nullptr && row.check(block) != 0) return State().errors.report(cannotMake);
  row.set(id, block);
}

}  // namespace

void ReceiveData(pnet::PeerId peer, std::vector<std::uint8_t> frame) {
  MultiplayerState& s = State();
  const std::size_t wireBytes = frame.size();
  DataFrame data;
  const Player* sender = nullptr;
  if (DecodeData(frame, data)) sender = FindPlayer(data.from);
  // The sender must be a player of the program on this connection; the receiver every player
  // (0) or one of ours.
  if (sender == nullptr || sender->local || sender->peer != peer || (data.to != 0 && !IsLocalPlayer(data.to))) {
    s.host->release(wireBytes);
    return Refuse(PacketFault::None);
  }
  if (const PacketFault fault = CheckPacket(data.packet, data.size, s.settings.payloadCap); fault != PacketFault::None) {
    s.host->release(wireBytes);
    return Refuse(fault);
  }
  const std::uint32_t from = data.from, to = data.to != 0 ? data.to : s.localId;
  frame.erase(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(kDataHeader));  // the packet, kept in place
  s.queue.push_back(Message{std::move(frame), from, to, wireBytes});
}

void ClearMessages() {
  MultiplayerState& s = State();
  for (const Message& m : s.queue) {
    if (s.host && m.wireBytes > 0) s.host->release(m.wireBytes);
  }
  s.queue.clear();
  s.current = CurrentMessage{};
}

const std::vector<std::uint8_t>& CurrentPayload() { return State().current.payload; }

bool SendRawPacket(int player, const std::vector<std::uint8_t>& packet, bool guaranteed) {
  MultiplayerState& s = State();
  if (s.state == 0 || !s.host || player < 0 || player > 255) return false;
  const std::vector<std::uint8_t> frame = EncodeData(s.localId, player == 0 ? 0 : IdOfNumber(player), packet);
  const pnet::Channel channel = guaranteed ? pnet::Channel::Reliable : pnet::Channel::Unreliable;
  bool sent = false;
  for (const Player& p : s.players) {
    if (!p.local && p.peer != 0 && (player == 0 || p.id == IdOfNumber(player))) {
      sent = s.host->send(p.peer, channel, frame.data(), frame.size()) || sent;
      if (player != 0) break;
    }
  }
  return sent;
}

}  // namespace zarvo::net

// ---- Commands ----------------------------------------------------------------------------------------

namespace zarvo {

using namespace net;

void SendNetMessageInteger(int player, int value) { SendScalar(player, kInteger, &value, 4); }

void SendNetMessageFloat(int player, float value) { SendScalar(player, kFloat, &value, 4); }

void SendNetMessageString(int player, const char* text) {
  const char* t = text != nullptr ? text : "";
  SendScalar(player, kString, t, std::strlen(t) + 1);
}

void SendNetMessageMemblock(int player, int memblock, int guaranteed) {
  if (!SendAllowed(player)) return;
  if (memblock < 1 || memblock > 255) return State().errors.report(5101);
  const std::uint64_t size = memblock::SizeOf(memblock);
  if (size == 0) return State().errors.report(5103);
  std::vector<std::uint8_t> frame = PacketFrame(kMemblock, {Bytes(memblock::DataOf(memblock), size)});
  SendFrame(player, frame, guaranteed == 1);
}

void SendNetMessageImage(int player, int image, int guaranteed) {
  if (!SendAllowed(player)) return;
  if (image < 1 || image > kMaxImage) return State().errors.report(501);
  image::ImageData data;
  if (!image::GetImageData(image, data)) return State().errors.report(502);
  if (data.lockFailed) return State().errors.report(507);
  SendPicture(player, kImage, data.width, data.height, data.depth, data.pixels, guaranteed == 1);
}

void SendNetMessageBitmap(int player, int bitmap, int guaranteed) {
  if (!SendAllowed(player)) return;
  if (bitmap < 0 || bitmap > kMaxItem) return State().errors.report(1001);
  bitmap::BitmapPixels pixels;
  if (!bitmap::GetBitmapData(bitmap, pixels)) return;  // 1002 reported there
  SendPicture(player, kBitmap, pixels.width, pixels.height, pixels.depth, pixels.bytes, guaranteed == 1);
}

void SendNetMessageSound(int player, int sound, int guaranteed) {
  if (!SendAllowed(player)) return;
  if (sound < 1 || sound > kMaxItem) return State().errors.report(3001);
  SendConverted(player, kSound, memblock::Kind::Sound, sound, guaranteed == 1, 3004);
}

void SendNetMessageMesh(int player, int mesh, int guaranteed) {
  if (!SendAllowed(player)) return;
  if (mesh < 1 || mesh > kMaxItem) return State().errors.report(7001);
  SendConverted(player, kMesh, memblock::Kind::Mesh, mesh, guaranteed == 1, 7003);
}

void GetNetMessage() {
  MultiplayerState& s = State();
  if (s.state == 0 && s.queue.empty()) {
    s.current = CurrentMessage{};
    return Discard(8513);
  }
  Drain();
  if (s.queue.empty()) Receive();  // the socket is looked at only when nothing is waiting
  s.current = CurrentMessage{};
  if (s.queue.empty()) return;
  Message m = std::move(s.queue.front());
  s.queue.pop_front();
  if (s.host && m.wireBytes > 0) s.host->release(m.wireBytes);
  s.current.type = memblock_layout::Word(m.packet, 0);
  s.current.from = m.from;
  s.current.to = m.to;
  s.current.payload = std::move(m.packet);
  s.current.payload.erase(s.current.payload.begin(), s.current.payload.begin() + static_cast<std::ptrdiff_t>(kPacketHeader));
  s.current.found = true;
}

int NetMessageExists() { return State().state > 0 && State().current.found ? 1 : 0; }
int NetMessageType() { return static_cast<int>(State().current.type); }

int NetMessagePlayerFrom() {
  const CurrentMessage& m = State().current;
  return m.found ? std::max(0, NumberOfId(m.from)) : 0;
}

int NetMessagePlayerTo() {
  const CurrentMessage& m = State().current;
  return m.found ? std::max(0, NumberOfId(m.to)) : 0;
}

int NetMessageInteger() {
  const std::vector<std::uint8_t>* p = PayloadOf(kInteger);
  return p != nullptr ? static_cast<int>(memblock_layout::Word(*p, 0)) : 0;
}

float NetMessageFloat() {
  const std::vector<std::uint8_t>* p = PayloadOf(kFloat);
  if (p == nullptr) return 0;
  float value;
  std::memcpy(&value, p->data(), 4);
  return value;
}

char* NetMessageString(char* previous) {
  CurrentMessage& m = State().current;
  if (m.type != kString || m.payload.empty()) return MakeResultString(previous, "");
  char* text = MakeResultString(previous, reinterpret_cast<const char*>(m.payload.data()));
  m.payload.clear();  // the text is handed out once
  return text;
}

void NetMessageMemblock(int memblock) {
  if (memblock < 1 || memblock > 255) return State().errors.report(5101);
  const std::vector<std::uint8_t>* p = PayloadOf(kMemblock);
  if (p == nullptr) return;
  std::uint8_t* bytes = memblock::MakeForFile(memblock, p->size());  // reports its own failures
  if (bytes != nullptr) std::memcpy(bytes, p->data(), p->size());
}

void NetMessageImage(int image) {
  if (image < 1 || image > kMaxImage) return State().errors.report(501);
  const std::vector<std::uint8_t>* p = PayloadOf(kImage);
  if (p == nullptr) return;
  const Picture picture = PictureOf(*p);
  image::SetImageData(image, picture.width, picture.height, picture.depth, picture.pixels.data(), picture.pixels.size());
}

void NetMessageBitmap(int bitmap) {
  if (bitmap < 0 || bitmap > kMaxItem) return State().errors.report(1001);
  const std::vector<std::uint8_t>* p = PayloadOf(kBitmap);
  if (p == nullptr) return;
  const Picture picture = PictureOf(*p);
  if (!bitmap::MakeBitmapFromData(picture.depth, bitmap, picture.width, picture.height, picture.pixels.data(),
                                  picture.pixels.size())) {
    State().errors.report(7000);
  }
}

void NetMessageSound(int sound) {
  if (sound < 1 || sound > kMaxItem) return State().errors.report(3001);
  MakeConverted(kSound, memblock::Kind::Sound, sound, 3000);
}

void NetMessageMesh(int mesh) {
  if (mesh < 1 || mesh > kMaxItem) return State().errors.report(7001);
  MakeConverted(kMesh, memblock::Kind::Mesh, mesh, 7000);
}

}  // namespace zarvo
