// The main routine of every test program: the engine runs headless, keeps its settings in the
// build folder and looks for network sessions on loopback only, unless the run sets these
// variables itself.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("ZARVO_VIDEO", "headless", 0);
  setenv("ZARVO_AUDIO", "headless", 0);
  setenv("XDG_CONFIG_HOME", ZARVO_TEST_CONFIG_DIR, 0);
  setenv("ZARVO_NET_DISCOVERY", "127.0.0.1:47800", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
