// The sound module as the core sees it: the module entries.
#pragma once

#include <cstdint>

#include "core/core_data.h"

namespace zarvo::sound {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor(void* window);            // opens the audio device and sets up the listener
void Destructor();                         // removes every sound, ends a recording, closes the device
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);
// Once per frame: corrects looping cursors into their ranges, clears the playing flag of
// sounds that ended, drains a recording, and commits the deferred 3D settings every second call.
void Update();

// The sound row of the memblock conversions (memblock_row.cpp): bound while a device is open.
void BindMemblockRow();
void UnbindMemblockRow();

}  // namespace zarvo::sound
