// The main window and its message loop.
#include <cstdio>

#include "core/core.h"

namespace zarvo {

int OpenDisplay(int /*mode*/, int /*width*/, int /*height*/, int /*depth*/, InstanceHandle /*instance*/,
                const char* /*title*/) {
  std::fprintf(stderr, "OpenDisplay: no window or display module is built into this engine yet\n");
  return 1;
}

}  // namespace zarvo
