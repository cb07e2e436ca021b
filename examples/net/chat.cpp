// Chat: without arguments this program hosts the session "Chat" and starts a copy of itself
// that joins it. Each types lines (InputText; a default input script types them when nobody is
// at the keyboard), sends them to everyone and prints what arrives with the sender's name; joins
// and leaves are announced. An empty line (or closing the window) ends the typing; the joiner
// then leaves, the host reports it, both end.
// Sessions are looked for on loopback unless ZARVO_NET_DISCOVERY says otherwise.
//
// InputText forgets whatever was typed before it was called, and keys reach the program only
// while it pumps its window. So between lines this program does its network work without
// pumping: keys typed meanwhile wait for the next InputText instead of being forgotten.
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
// Each line is typed well after the one before, and the window closes in the end whatever
// happened, so the example never waits for a key that will not come.
static const char* kHostScript =
    "600:text=hello bob,650:key=return,2100:text=how are you,2150:key=return,3600:key=return,30000:close";
static const char* kJoinerScript =
    "1500:text=hi alice,1550:key=return,3000:text=fine thanks,3050:key=return,4500:key=return,30000:close";

// The name of a player number, from the player list.
static std::string NameOf(int player) {
  ListNetPlayers();
  const CoreData& core = *GetCoreData();
  for (int i = 0; i < core.checklistCount; ++i) {
    if (core.checklist[i].values[0] == player) return core.checklist[i].string;
  }
  return "player " + std::to_string(player);
}

// Prints every message and event that arrived; counts the players who left.
static void ShowArrivals(const char* me, int& left) {
  for (int joined = NetPlayerCreated(); joined != 0; joined = NetPlayerCreated()) {
    std::printf("[%s] %s joined\n", me, NameOf(joined).c_str());
  }
  for (GetNetMessage(); NetMessageExists() == 1; GetNetMessage()) {
    char* text = NetMessageString(nullptr);
    std::printf("[%s] %s: %s\n", me, NameOf(NetMessagePlayerFrom()).c_str(), text);
    FreeResultString(text);
  }
  for (int gone = NetPlayerDestroyed(); gone != 0; gone = NetPlayerDestroyed()) {
    std::printf("[%s] a player left\n", me);
    ++left;
  }
  if (NetGameLost() == 1) std::printf("[%s] the session was lost\n", me);
}

// Shows arrivals for `ms` (or until `done`); the window is not pumped meanwhile.
template <class Done>
static void WaitShowing(int ms, const char* me, int& left, Done done) {
  const std::uint32_t start = Timer();
  while (NetGameExists() == 1 && static_cast<int>(Timer() - start) < ms) {
    ShowArrivals(me, left);
    if (done()) break;
    usleep(10000);
  }
}

static int PlayersHere() {
  ListNetPlayers();
  return GetCoreData()->checklistCount;
}

// Chats until the typing ends; false when there was no session to chat in.
static bool Chat() {
  const char* me = joiner ? "bob" : "alice";
  if (joiner) {
    JoinNetGame(1, me);
  } else {
    CreateNetGame("Chat", me, 4);
    // The second program: this one again, told to join, with its own default script.
    const std::string command = std::string("ZARVO_INPUT='") + kJoinerScript + "' \"" + self + "\" join &";
    if (std::system(command.c_str()) != 0) std::printf("[alice] could not start the joiner\n");
  }
  if (NetGameExists() == 0) {
    std::printf("[%s] no session\n", me);
    return false;
  }
  std::printf("[%s] in the session\n", me);
  int left = 0;
  while (NetGameExists() == 1) {
    char* typed = InputText();
    const bool done = typed[0] == '\0';
    if (!done) {
      // The host waits for somebody to talk to before its first line goes out.
      WaitShowing(10000, me, left, [] { return PlayersHere() > 1; });
      std::printf("[%s] me: %s\n", me, typed);
      SendNetMessageString(0, typed);
    }
    FreeResultString(typed);
    if (done) break;
    WaitShowing(300, me, left, [] { return false; });
  }
  if (joiner) {
    WaitShowing(1000, me, left, [] { return false; });
    std::printf("[bob] leaving\n");
  } else {
    WaitShowing(15000, me, left, [&] { return left > 0; });
    if (left == 0) std::printf("[alice] nobody left in time; closing\n");
  }
  FreeNetGame();
  return true;
}

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  self = argv[0];
  joiner = argc > 1 && std::strcmp(argv[1], "join") == 0;
  setenv("ZARVO_NET_DISCOVERY", "127.0.0.1:47801", 0);  // kept when the caller chose an address
  setenv("ZARVO_NET_DISCOVERY_MS", "200", 0);
  // Kept when the caller gave a script (the host hands the joiner its own).
  setenv("ZARVO_INPUT", joiner ? kJoinerScript : kHostScript, 0);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 320, 240, 32, nullptr, joiner ? "Chat (bob)" : "Chat (alice)") != 0) return 1;
  return Chat() ? 0 : 1;
}
