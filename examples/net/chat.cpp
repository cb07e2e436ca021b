// Chat: without arguments this program hosts the session "Chat" and starts a copy of itself
// that joins it. Each types lines (InputText; a default input script types them when nobody is
// at the keyboard), sends them to everyone and prints what arrives with the sender's name; joins
// and leaves are announced. The joiner leaves after its lines, the host reports it, both end.
// Sessions are looked for on loopback unless ZARVO_NET_DISCOVERY says otherwise.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;
static bool joiner = false;
static const char* self = nullptr;
static const char* kJoinerScript = "900:text=hi alice,950:key=return";

// The name of a player number, from the player list.
static std::string NameOf(int player) {
  ListNetPlayers();
  const CoreData& core = *GetCoreData();
  for (int i = 0; i < core.checklistCount; ++i) {
    if (core.checklist[i].values[0] == player) return core.checklist[i].string;
  }
  return "player " + std::to_string(player);
}

// Prints every message and event that arrived; false once the other side has left.
static bool ShowArrivals(const char* me) {
  bool otherLeft = false;
  for (int joined = NetPlayerCreated(); joined != 0; joined = NetPlayerCreated()) {
    std::printf("[%s] %s joined\n", me, NameOf(joined).c_str());
  }
  for (GetNetMessage(); NetMessageExists() == 1; GetNetMessage()) {
    char* text = NetMessageString(nullptr);
    std::printf("[%s] %s: %s\n", me, NameOf(NetMessagePlayerFrom()).c_str(), text);
    FreeResultString(text);
  }
  if (NetPlayerDestroyed() != 0) {
    std::printf("[%s] the other player left\n", me);
    otherLeft = true;
  }
  if (NetGameLost() == 1) otherLeft = true;
  return !otherLeft;
}

static void WaitMs(int ms, const char* me, bool& going) {
  const std::uint32_t start = Timer();
  while (going && static_cast<int>(Timer() - start) < ms) {
    going = ShowArrivals(me);  // typed keys wait in the window queue for the next InputText
    usleep(10000);
  }
}

static void Chat() {
  const char* me = joiner ? "bob" : "alice";
  if (joiner) {
    JoinNetGame(1, me);
  } else {
    CreateNetGame("Chat", me, 4);
    // The second program: this one again, told to join.
    const std::string command = std::string("ZARVO_INPUT='") + kJoinerScript + "' \"" + self + "\" join &";
    if (std::system(command.c_str()) != 0) std::printf("[alice] could not start the joiner\n");
  }
  if (NetGameExists() == 0) {
    std::printf("[%s] no session\n", me);
    return;
  }
  std::printf("[%s] in the session\n", me);
  bool going = true;
  if (!joiner) {
    // Wait for someone to join before typing.
    while (going && NetGameExists() == 1) {
      if (const int joined = NetPlayerCreated()) {
        std::printf("[alice] %s joined\n", NameOf(joined).c_str());
        break;
      }
      usleep(10000);
    }
  }
  for (int line = 0; line < 1 && going; ++line) {
    char* typed = InputText();
    SendNetMessageString(0, typed);
    std::printf("[%s] me: %s\n", me, typed);
    FreeResultString(typed);
    WaitMs(300, me, going);
  }
  if (joiner) {
    WaitMs(500, me, going);
    std::printf("[bob] leaving\n");
    FreeNetGame();
    return;
  }
  const std::uint32_t start = Timer();
  while (going && Timer() - start < 10000) WaitMs(100, me, going);
  FreeNetGame();
}

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  self = argv[0];
  joiner = argc > 1 && std::strcmp(argv[1], "join") == 0;
  setenv("ZARVO_NET_DISCOVERY", "127.0.0.1:47801", 0);  // kept when the caller chose an address
  setenv("ZARVO_NET_DISCOVERY_MS", "200", 0);
  setenv("ZARVO_INPUT",  // kept when the caller gave a script (the host hands the joiner its own)
         joiner ? kJoinerScript : "600:text=hello,650:key=return", 0);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 320, 240, 32, nullptr, joiner ? "Chat (bob)" : "Chat (alice)") != 0) return 1;
  Chat();
  return 0;
}
