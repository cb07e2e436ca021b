// A second (or third) program for the multiplayer tests: a headless engine that reads one
// command a line on stdin and answers each with one line on stdout.
//
//   host KIND MAX NAME        CreateNetGame("game", NAME, MAX, KIND)    -> ok PORT ERROR
//   join NAME                 JoinNetGame(1, NAME)                      -> ok STATE ERROR
//   int N V | float N BITS | string N TEXT                              -> ok ERROR
//   image N G SEQ W H | bitmap N G SEQ W H   a picture whose bytes follow SEQ (PatternByte)
//   burst N G COUNT KIND      COUNT pictures (KIND image, bitmap, or mixed: images at even SEQ,
//                             bitmaps at odd), SEQ 0.., sizes by SeqSize
//   raw N G HEX               a packet exactly as given
//   recv MS                   -> msg TYPE FROM TO SIZE VALUE | none
//   joinorcreate NAME         JoinOrCreateNetGame("game", NAME, 8, 1)  -> ok NUMBER PLAYERS
//   create NAME               CreateNetPlayer(NAME)                     -> ok NUMBER DISCARDED
//   freeplayer N              FreeNetPlayer(N)                          -> ok ERROR DISCARDED
//   events                    -> events CREATED DESTROYED LOST HOSTING
//   players                   -> players COUNT
//   find NAME                 -> found NUMBER (0: no player of that name)
//   free | quit
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "bitmap/bitmap_internal.h"
#include "image/image_internal.h"
#include "net/multiplayer_internal.h"
#include "tests/support/net_patterns.h"
#include "zarvo.h"

using namespace zarvo;

namespace {

std::int32_t errorSlot = 0;

void Reply(const std::string& line) {
  std::cout << line << "\n" << std::flush;
}

std::string Ok() { return "ok " + std::to_string(errorSlot); }

void SendPicture(int player, int guaranteed, int seq, int width, int height, bool asBitmap) {
  const std::vector<std::uint8_t> pixels = testing::PatternPixels(seq, width, height);
  if (asBitmap) {
    bitmap::MakeBitmapFromData(32, 1, width, height, pixels.data(), pixels.size());
    SendNetMessageBitmap(player, 1, guaranteed);
  } else {
    image::SetImageData(1, width, height, 32, pixels.data(), pixels.size());
    SendNetMessageImage(player, 1, guaranteed);
  }
}

std::string Receive(int waitMs) {
  const std::uint32_t start = Timer();
  while (true) {
    GetNetMessage();
    if (NetMessageExists() == 1) break;
    if (static_cast<int>(Timer() - start) >= waitMs) return "none";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::ostringstream out;
  const std::vector<std::uint8_t>& payload = net::CurrentPayload();
  out << "msg " << NetMessageType() << " " << NetMessagePlayerFrom() << " " << NetMessagePlayerTo() << " "
      << payload.size();
  if (NetMessageType() == 1) out << " " << NetMessageInteger();
  if (NetMessageType() == 2) {
    const float f = NetMessageFloat();
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    out << " " << bits;
  }
  if (NetMessageType() == 3) {
    char* text = NetMessageString(nullptr);
    out << " " << text;
    FreeResultString(text);
  }
  return out.str();
}

// The number of the player called `name`, from the player list; 0 when none is.
int NumberOfPlayer(const std::string& name) {
  ListNetPlayers();
  const CoreData& core = *GetCoreData();
  for (int i = 0; i < core.checklistCount; ++i) {
    if (name == core.checklist[i].string) return core.checklist[i].values[0];
  }
  return 0;
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

bool Run(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  errorSlot = 0;
  int player = 0, guaranteed = 0;
  if (command == "host") {
    int kind = 1, maximum = 8;
    std::string name;
    in >> kind >> maximum >> name;
    CreateNetGame("game", name.c_str(), maximum, kind);
    Reply("ok " + std::to_string(net::ListenPort()) + " " + std::to_string(errorSlot));
  } else if (command == "join") {
    std::string name;
    in >> name;
    JoinNetGame(1, name.c_str());
    Reply("ok " + std::to_string(NetGameExists()) + " " + std::to_string(net::LastDiscardedCode()));
  } else if (command == "joinorcreate") {
    std::string name;
    in >> name;
    const int number = JoinOrCreateNetGame("game", name.c_str(), 8, 1);
    ListNetPlayers();
    Reply("ok " + std::to_string(number) + " " + std::to_string(GetCoreData()->checklistCount));
  } else if (command == "create") {
    std::string name;
    in >> name;
    const int number = CreateNetPlayer(name.c_str());
    Reply("ok " + std::to_string(number) + " " + std::to_string(net::LastDiscardedCode()));
  } else if (command == "freeplayer") {
    in >> player;
    FreeNetPlayer(player);
    Reply("ok " + std::to_string(errorSlot) + " " + std::to_string(net::LastDiscardedCode()));
  } else if (command == "find") {
    std::string name;
    in >> name;
    Reply("found " + std::to_string(NumberOfPlayer(name)));
  } else if (command == "int") {
    int value = 0;
    in >> player >> value;
    SendNetMessageInteger(player, value);
    Reply(Ok());
  } else if (command == "float") {
    std::uint32_t bits = 0;
    in >> player >> bits;
    float value;
    std::memcpy(&value, &bits, 4);
    SendNetMessageFloat(player, value);
    Reply(Ok());
  } else if (command == "string") {
    std::string text;
    in >> player;
    std::getline(in >> std::ws, text);
    SendNetMessageString(player, text.c_str());
    Reply(Ok());
  } else if (command == "image" || command == "bitmap") {
    int seq = 0, width = 1, height = 1;
    in >> player >> guaranteed >> seq >> width >> height;
    SendPicture(player, guaranteed, seq, width, height, command == "bitmap");
    Reply(Ok());
  } else if (command == "burst") {
    int count = 0;
    std::string kind;
    in >> player >> guaranteed >> count >> kind;
    for (int seq = 0; seq < count; ++seq) {
      const auto [width, height] = testing::SeqSize(seq);
      SendPicture(player, guaranteed, seq, width, height, kind == "bitmap" || (kind == "mixed" && seq % 2 == 1));
    }
    Reply(Ok());
  } else if (command == "raw") {
    std::string hex;
    in >> player >> guaranteed >> hex;
    Reply(net::SendRawPacket(player, FromHex(hex), guaranteed == 1) ? "ok 0" : "failed");
  } else if (command == "recv") {
    int waitMs = 0;
    in >> waitMs;
    Reply(Receive(waitMs));
  } else if (command == "events") {
    const int created = NetPlayerCreated(), destroyed = NetPlayerDestroyed();
    const int lost = NetGameLost(), hosting = NetGameNowHosting();
    Reply("events " + std::to_string(created) + " " + std::to_string(destroyed) + " " + std::to_string(lost) + " " +
          std::to_string(hosting));
  } else if (command == "players") {
    ListNetPlayers();
    Reply("players " + std::to_string(GetCoreData()->checklistCount));
  } else if (command == "free") {
    FreeNetGame();
    Reply(Ok());
  } else if (command == "quit") {
    return false;
  } else {
    Reply("unknown " + command);
  }
  return true;
}

}  // namespace

int main() {
  setenv("ZARVO_VIDEO", "headless", 1);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 64, 64, 32, nullptr, "peer") != 0) return 1;
  Reply("ready");
  // Between commands the session is serviced, so a hosting peer takes joiners.
  std::string line;
  while (true) {
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, 5) == 0) {
      net::ServiceSession();
      continue;
    }
    if (!std::getline(std::cin, line) || !Run(line)) break;
  }
  FreeNetGame();
  return 0;
}
