// Text: strings drawn on the render surface with a bitmap font the module renders itself, the
// font settings, the font checklist, and print at the text cursor.
//
// Characters 32 to 255 of the current font are drawn as textured quads, at most 50 to a draw
// call; a line feed returns to the start x one line lower and other codes below 32 are
// skipped. The glyphs are white and take the ink from the vertex colour while the paper colour
// is 0; with any other paper the ink (and, when opaque, the paper) is baked into the glyphs, so
// changing a colour then rebuilds them. Fonts of the double-byte character sets (128, 129, 134,
// 136) are drawn straight into the render surface instead. Null strings draw nothing and
// measure 0.
#pragma once

#include <cstdint>

namespace zarvo {

// ---- Drawing --------------------------------------------------------------------------------
void Text(int x, int y, const char* text);        // draw with the first character's top left at x, y
void CenterText(int x, int y, const char* text);  // draw at x - TextWidth(text) / 2, y

// ---- Measurement ----------------------------------------------------------------------------
int TextWidth(const char* text);   // the widths of the characters from 32 upward, added up
int TextHeight(const char* text);  // the tallest of those characters; 0 when there is none

// ---- Font settings (each change rebuilds the glyphs) ----------------------------------------
void SetTextFont(const char* name);                                   // face name, 79 characters kept
void SetTextFontWithCharacterSet(const char* name, int characterSet);  // face name and character set
void SetTextSize(int size);   // sizes above 100 (and negative ones) become 100; the same size does nothing
void SetTextToNormal();       // neither bold nor italic
void SetTextToItalic();       // italic
void SetTextToBold();         // bold
void SetTextToBoldItalic();   // bold and italic
void SetTextOpaque();         // characters on a solid background in the paper colour
void SetTextTransparent();    // characters only
void RebuildFontTexture();    // make the font and its glyphs again from the settings

// ---- Font queries ---------------------------------------------------------------------------
char* TextFont(char* previous);  // the face name as a new result string (previous is freed)
int TextSize();                  // the size
int TextStyle();                 // bold x 2 + italic
int TextBackgroundType();        // 1 when opaque, else 0

// ---- Checklist ------------------------------------------------------------------------------
void PerformChecklistForFonts();  // the installed font families' names, one entry each

// ---- Print at the text cursor (nothing happens before the display is open) ------------------
void Print(const char* text);              // print and move to the start of the next line
void PrintInline(const char* text);        // print and stay on the line
void PrintNumber(std::int64_t value);      // the decimal value, then a new line
void PrintNumberInline(std::int64_t value);  // the decimal value
void PrintFloat(float value);              // "%g" of the value, then a new line
void PrintFloatInline(float value);        // "%g" of the value
void PrintLine();                          // an empty line
void SetTextCursor(int x, int y);          // where the next print starts
void ClearScreenHome();                    // clear the screen to black, cursor to 0, 0

}  // namespace zarvo
