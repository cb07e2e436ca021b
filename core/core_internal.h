// The core's private state beside the shared record; internal to the core and its tests.
#pragma once

#include <cstdint>

namespace zarvo::core {

// The error slot as the core holds it (null until SetCoreErrorHandler).
std::int32_t* ErrorPointer();

// Index of the cursor chosen by setCursor: 0 arrow, 1 busy, 2..31 custom.
int CurrentCursorIndex();

}  // namespace zarvo::core
