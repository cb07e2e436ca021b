// The file module as the core sees it: its entry points.
#pragma once

#include <cstdint>

#include "core/core_data.h"

namespace zarvo::files {

void Constructor();                        // no search, every slot closed
void Destructor();                         // closes the search and every slot (writing out buffers)
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);

}  // namespace zarvo::files
