// The music module as the core sees it: the module entries.
#pragma once

#include <cstdint>

#include "core/core_data.h"

namespace zarvo::music {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                        // an empty store; the devices open when first needed
void Destructor();                         // stops and closes the CD, removes every piece
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);
// Once per frame: notices pieces that have ended (restarting looping ones), skipping paused ones.
void Update();

}  // namespace zarvo::music
