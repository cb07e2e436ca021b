// The session protocol's frames and discovery answers from hostile peers: decoding never reads
// past the bytes, and whatever decodes encodes back to bytes that decode the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/protocol.h"

using namespace zarvo::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  Control control;
  if (Decode(bytes, control)) {
    Control again;
    if (!Decode(Encode(control), again) || again.kind != control.kind || again.id != control.id ||
        again.players.size() != control.players.size() || again.name != control.name) {
      std::abort();
    }
  }
  DataFrame frame;
  if (DecodeData(bytes, frame) && frame.size + 9 != size) std::abort();
  SessionInfo session;
  if (DecodeAnswer(bytes, session)) {
    if (session.name.size() > kMaxName || session.current > session.maximum) std::abort();
    SessionInfo again;
    if (!DecodeAnswer(EncodeAnswer(session), again) || again.name != session.name) std::abort();
  }
  return 0;
}
