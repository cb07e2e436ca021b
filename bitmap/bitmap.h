// Bitmaps: off-screen drawing surfaces addressed by number. Bitmap 0 is the screen; bitmaps 1 to
// 22,000,000 are made by CreateBitmap, LoadBitmap or from raw pixels. The current bitmap is the
// surface every 2D and text command draws on. Rebuilding the device (SetDisplayMode, the window
// switches, a lost device) loses every bitmap but 0 and selects the screen.
//
// Failures: 1001 number out of range (above 22,000,000; CreateBitmap and DeleteBitmap also
// refuse 0, and every command that makes or loads a bitmap refuses negative numbers), 1002 no
// such bitmap, 1003 the file could not be read as a picture. A surface the device cannot make
// shows "Failed to create new bitmap". A failing command changes nothing; queries then give 0.
#pragma once

namespace zarvo {

// ---- Making and selecting -------------------------------------------------------------------
// Replaces the bitmap by a new one in the bitmap format, cleared to 0x00000000, and selects it.
void CreateBitmap(int number, int width, int height);
// Loads a picture file. An existing bitmap (0 too) keeps its size and takes the part of the
// picture that fits from the top left; otherwise the bitmap is made at the picture's size.
// The bitmap is selected.
void LoadBitmap(const char* file, int number);
void LoadBitmapToScreen(const char* file);  // LoadBitmap into bitmap 0
void DeleteBitmap(int number);              // and selects the screen
// Draws on the bitmap from now on (0: the screen). A pixel lock left open by LockPixels ends.
void SetCurrentBitmap(int number);
int CurrentBitmap();                        // the bitmap drawn on; 0 for the screen

// ---- Copies ---------------------------------------------------------------------------------
// The top-left area both bitmaps have, unscaled; nothing when from is to.
void CopyBitmap(int from, int to);
// A rectangle (right and bottom excluded) of one bitmap into a rectangle of another, scaled to
// fit; parts that fall outside either bitmap are left out. The same bitmap may be both ends.
void CopyBitmapArea(int from, int left, int top, int right, int bottom, int to, int toLeft, int toTop, int toRight,
                    int toBottom);

// ---- Effects --------------------------------------------------------------------------------
void MirrorBitmap(int number);              // left to right; toggles BitmapMirrored
void FlipBitmap(int number);                // top to bottom; toggles BitmapFlipped
void FadeBitmap(int number, int percent);   // red, green and blue times percent/100; 0..100 only
// Each pixel the average of the size x size box around it (the part inside the bitmap); 1..9.
void BlurBitmap(int number, int size);

// ---- Queries (without a number: the current bitmap) ------------------------------------------
int BitmapExists(int number);               // 1 or 0
int BitmapExists();                         // of the current bitmap
int BitmapWidth(int number);                // in pixels
int BitmapWidth();                          // of the current bitmap
int BitmapHeight(int number);               // in pixels
int BitmapHeight();                         // of the current bitmap
int BitmapDepth(int number);                // bits per pixel
int BitmapDepth();                          // of the current bitmap
int BitmapMirrored(int number);             // 1 after an odd number of MirrorBitmap
int BitmapMirrored();                       // of the current bitmap
int BitmapFlipped(int number);              // 1 after an odd number of FlipBitmap
int BitmapFlipped();                        // of the current bitmap

// ---- Format ---------------------------------------------------------------------------------
// The pixel format (a format number, 21 for A8R8G8B8, 23 for R5G6B5, ...) of bitmaps made from
// now on; -1: the screen's format, whatever it is when the bitmap is made (the default).
void SetBitmapFormat(int format);

// ---- Reserved -------------------------------------------------------------------------------
void BitmapReserved1();                     // reports runtime error 116, nothing else
void BitmapReserved2();                     // reports runtime error 116, nothing else

}  // namespace zarvo
