#include "app/demo.h"

namespace zarvo::demo {

// The robot is drawn here once the display, 2D and text modules exist.
void Main() {}

}  // namespace zarvo::demo
