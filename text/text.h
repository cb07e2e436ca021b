// Text: strings drawn on the render surface with the current font.
#pragma once

namespace zarvo {

// ---- Drawing --------------------------------------------------------------------------------
void CenterText(int x, int y, const char* text);  // centred on x, top at y, in the ink colour

}  // namespace zarvo
