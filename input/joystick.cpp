// Game controllers: where the joystick half of the module joins the module entries. Until it
// is built no controller is ever selected, so there is nothing to clear, select or release.
#include "input/input_internal.h"

namespace zarvo::input {

void ClearJoystickSelection() {}
void SelectDefaultJoystick() {}
void ReleaseJoystick() {}

}  // namespace zarvo::input
