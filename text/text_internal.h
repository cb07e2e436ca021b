// The text module as the core sees it: the module entries, and a count that tests read to see
// whether a command rebuilt the glyphs.
#pragma once

#include <cstdint>

#include "core/core_data.h"

namespace zarvo::text {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                        // start settings and the 288-byte positional block
void Destructor();                         // releases the font and every device resource
void SetErrorHandler(std::int32_t* slot);  // where codes go
void PassCoreData(CoreData* core);         // keeps the record, makes the font, glyph texture and buffers
void RefreshD3D(int mode);                 // 0: release the device resources; 1: make them again

// ---- The core's print hooks (print.cpp) -------------------------------------------------------
void PrintAtCursor(const char* text, bool newline);  // Text at the cursor, moving it; scrolls at the bottom
void ClearBehindInput(int fromX, int toX);           // paper from fromX to toX on the cursor's row

// ---- For tests ----------------------------------------------------------------------------------
int GlyphBuildCount();  // fonts and glyph sets made since the constructor
int GlyphTextureSize(); // edge of the glyph texture in texels (0 when there is none)

}  // namespace zarvo::text
