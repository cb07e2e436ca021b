// The second program of the network benchmarks, on the engine: joins the session the benchmark
// hosts (found through ZARVO_NET_DISCOVERY), sends every integer back to its sender, and
// answers each BATCH pictures with a guaranteed 1 x 1 picture. Ends when the session does.
//   zarvo-bench-net-echo BATCH
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "image/image_internal.h"
#include "zarvo.h"

using namespace zarvo;

int main(int argc, char** argv) {
  const int batch = argc > 1 ? std::atoi(argv[1]) : 100;
  static std::int32_t errorSlot = 0;
  setenv("ZARVO_VIDEO", "headless", 1);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 64, 64, 32, nullptr, "echo") != 0) return 1;
  JoinNetGame(1, "echo");
  if (NetGameExists() == 0) return 2;
  const std::uint8_t pixel[4] = {1, 2, 3, 4};
  image::SetImageData(1, 1, 1, 32, pixel, sizeof pixel);
  int pictures = 0;
  // As a game's loop polls: one message at a time, giving the processor away when none came.
  for (unsigned idle = 0; NetGameExists() == 1;) {
    GetNetMessage();
    if (NetMessageExists() == 0) {
      if ((++idle & 1023) == 0 && NetPlayerDestroyed() != 0) break;
      std::this_thread::yield();
      continue;
    }
    if (NetMessageType() == 1) {
      SendNetMessageInteger(NetMessagePlayerFrom(), NetMessageInteger());
    } else if (NetMessageType() == 5 && ++pictures == batch) {
      pictures = 0;
      SendNetMessageImage(NetMessagePlayerFrom(), 1, 1);
    }
  }
  FreeNetGame();
  return 0;
}
