/*
 * Encodes and decodes the session protocol's frames. Writer appends fields to a byte vector, and
 * Reader consumes them with a bounds check on every read, so each decoder is a chain of reads that
 * stops at the first shortfall. Data frames carry a 9-byte kind/from/to header before a packet.
 * Control frames start with their kind byte and go on with kind-specific fields, where sessions
 * and players share the WriteSession/ReadSession and WritePlayer/ReadPlayer layouts. Discovery
 * uses a padded query and an answer, each starting with its magic word.
 */
#include "net/protocol.h"

#include <algorithm>
#include <cstring>

namespace zarvo::net {

const Guid kApplicationGuid = {0x93, 0x08, 0x2F, 0x7D, 0x73, 0x0B, 0xFF, 0x48,
                               0xAE, 0x7F, 0x66, 0x83, 0xEC, 0x72, 0x6B, 0x21};

namespace {

class Writer {
 public:
  // The kind byte comes first in every control frame, so Decode can dispatch on frame[0]. The
  // default constructor is for discovery datagrams, which start with a magic word instead.
  explicit Writer(FrameKind kind) { u8(static_cast<std::uint8_t>(kind)); }
  Writer() = default;
  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u16(std::uint16_t v) { raw(&v, 2); }
  void u32(std::uint32_t v) { raw(&v, 4); }  // the machine is little-endian, as the wire is
  void guid(const Guid& g) { raw(g.data(), g.size()); }
  void name(const std::string& s) {
    // Names are cut to kMaxName so their length fits the single length byte: a 300-byte name goes
    // out as its first 255 bytes.
    const std::size_t n = std::min(s.size(), kMaxName);
    u8(static_cast<std::uint8_t>(n));
    raw(s.data(), n);
  }
  void raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  std::vector<std::uint8_t> bytes;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : at_(data), left_(size) {}
  bool u8(std::uint8_t& v) { return raw(&v, 1); }
  bool u16(std::uint16_t& v) { return raw(&v, 2); }
  bool u32(std::uint32_t& v) { return raw(&v, 4); }
  bool guid(Guid& g) { return raw(g.data(), g.size()); }
  bool name(std::string& s) {
    std::uint8_t n = 0;
    // The length byte is read first, and the name is refused if fewer bytes remain than it claims.
    if (!u8(n) || left_ < n) return false;
    s.assign(reinterpret_cast<const char*>(at_), n);
    // A name is text: a zero byte would cut it short wherever it is shown.
    if (s.find('\0') != std::string::npos) return false;
    at_ += n;
    left_ -= n;
    return true;
  }
  bool raw(void* p, std::size_t n) {
    if (left_ < n) return false;
    std::memcpy(p, at_, n);
    at_ += n;
    left_ -= n;
    return true;
  }
  // Decoders call this last, so any bytes left after the expected fields make the frame malformed.
  bool done() const { return left_ == 0; }

 private:
  const std::uint8_t* at_;
  std::size_t left_;
};

void WriteSession(Writer& w, const SessionInfo& s) {
  w.guid(s.instance);
  w.guid(s.application);
  w.u32(s.current);
  w.u32(s.maximum);
  w.u8(s.kind);
  w.name(s.name);
}

bool ReadSession(Reader& r, SessionInfo& s) {
  return r.guid(s.instance) && r.guid(s.application) && r.u32(s.current) && r.u32(s.maximum) && r.u8(s.kind) &&
         r.name(s.name);
}

void WritePlayer(Writer& w, const PlayerInfo& p) {
  w.u32(p.id);
  w.u32(p.node.host);
  w.u16(p.node.port);
  w.name(p.name);
}

bool ReadPlayer(Reader& r, PlayerInfo& p) {
  // An id of zero is refused; the session code uses zero for a free player number and for a
  // refused creation.
  return r.u32(p.id) && p.id != 0 && r.u32(p.node.host) && r.u16(p.node.port) && r.name(p.name);
}

}  // namespace

void WriteDataHeader(std::uint8_t* at, std::uint32_t from, std::uint32_t to) {
  at[0] = static_cast<std::uint8_t>(FrameKind::Data);
  std::memcpy(at + 1, &from, 4);
  std::memcpy(at + 5, &to, 4);
}

std::vector<std::uint8_t> EncodeData(std::uint32_t from, std::uint32_t to, const std::vector<std::uint8_t>& packet) {
  std::vector<std::uint8_t> frame(kDataHeader + packet.size());
  WriteDataHeader(frame.data(), from, to);
  if (!packet.empty()) std::memcpy(frame.data() + kDataHeader, packet.data(), packet.size());
  return frame;
}

bool DecodeData(const std::vector<std::uint8_t>& frame, DataFrame& out) {
  // Nothing is copied: out.packet points into frame, so frame must outlive the DataFrame that is
  // read from it.
  if (frame.size() < kDataHeader || frame[0] != static_cast<std::uint8_t>(FrameKind::Data)) return false;
  std::memcpy(&out.from, frame.data() + 1, 4);
  std::memcpy(&out.to, frame.data() + 5, 4);
  out.packet = frame.data() + kDataHeader;
  out.size = frame.size() - kDataHeader;
  return true;
}

std::vector<std::uint8_t> Encode(const Control& c) {
  Writer w(c.kind);
  switch (c.kind) {
    case FrameKind::Join:
      w.guid(c.session.application);
      w.guid(c.session.instance);
      w.name(c.name);
      break;
    case FrameKind::Welcome:
      w.u32(c.id);
      WriteSession(w, c.session);
      // At most kMaxPlayers players are written, and the count byte matches that limit, since a
      // larger count would not fit one byte.
      w.u8(static_cast<std::uint8_t>(std::min(c.players.size(), kMaxPlayers)));
      for (std::size_t i = 0; i < c.players.size() && i < kMaxPlayers; ++i) WritePlayer(w, c.players[i]);
      break;
    case FrameKind::Refuse:
      w.u8(static_cast<std::uint8_t>(c.reason));
      break;
    case FrameKind::PlayerAdded:
      // at(0) throws std::out_of_range when a PlayerAdded control carries no player.
      WritePlayer(w, c.players.at(0));
      break;
    case FrameKind::PlayerRemoved:
    case FrameKind::DestroyPlayer:
      w.u32(c.id);
      break;
    case FrameKind::CreatePlayer:
      w.u32(c.tag);
      w.name(c.name);
      break;
    case FrameKind::PlayerCreated:
      w.u32(c.tag);
      w.u32(c.id);
      break;
    case FrameKind::Data:
      break;
  }
  return std::move(w.bytes);
}

bool Decode(const std::vector<std::uint8_t>& frame, Control& c) {
  if (frame.empty()) return false;
  // Reading starts after the kind byte. c is reset first so no field from an earlier decode
  // survives into this one.
  Reader r(frame.data() + 1, frame.size() - 1);
  c = Control{};
  c.kind = static_cast<FrameKind>(frame[0]);
  bool ok = false;
  switch (c.kind) {
    case FrameKind::Join:
      ok = r.guid(c.session.application) && r.guid(c.session.instance) && r.name(c.name);
      break;
    case FrameKind::Welcome: {
      std::uint8_t count = 0;
      ok = r.u32(c.id) && c.id != 0 && ReadSession(r, c.session) && r.u8(count);
      // The loop stops at the first player that fails to read; ok then stays false and the whole
      // frame is refused.
      for (std::uint8_t i = 0; ok && i < count; ++i) {
        PlayerInfo p;
        ok = ReadPlayer(r, p);
        c.players.push_back(std::move(p));
      }
      break;
    }
    case FrameKind::Refuse: {
      std::uint8_t reason = 0;
      ok = r.u8(reason);
      c.reason = static_cast<RefuseReason>(reason);
      break;
    }
    case FrameKind::PlayerAdded: {
      PlayerInfo p;
      ok = ReadPlayer(r, p);
      c.players.push_back(std::move(p));
      break;
    }
    case FrameKind::PlayerRemoved:
    case FrameKind::DestroyPlayer:
      ok = r.u32(c.id);
      break;
    case FrameKind::CreatePlayer:
      ok = r.u32(c.tag) && r.name(c.name);
      break;
    case FrameKind::PlayerCreated:
      ok = r.u32(c.tag) && r.u32(c.id);
      break;
    // Data frames land here as well as unknown kinds; data is read only through DecodeData.
    default:
      return false;
  }
  return ok && r.done();
}

std::vector<std::uint8_t> EncodeQuery(const Guid& application) {
  Writer w;
  w.u32(kQueryMagic);
  w.guid(application);
  // Zero padding brings the query to kQuerySize: 4 magic bytes and 16 GUID bytes, then 300 zeros.
  w.bytes.resize(kQuerySize, 0);
  return std::move(w.bytes);
}

std::vector<std::uint8_t> EncodeAnswer(const SessionInfo& session) {
  Writer w;
  w.u32(kAnswerMagic);
  WriteSession(w, session);
  return std::move(w.bytes);
}

bool DecodeAnswer(const std::vector<std::uint8_t>& datagram, SessionInfo& out) {
  Reader r(datagram.data(), datagram.size());
  std::uint32_t magic = 0;
  out = SessionInfo{};
  // Besides the layout, an answer may claim at most 255 players, and no more present than its
  // maximum, so an entry such as 3/2 is refused.
  return r.u32(magic) && magic == kAnswerMagic && ReadSession(r, out) && r.done() && out.maximum <= kMaxPlayers &&
         out.current <= out.maximum;
}

}  // namespace zarvo::net
