// The bitmap module's state and the helpers its files share. Internal to bitmap/.
#pragma once

#include <cstdint>
#include <optional>

#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"
#include "platform/gfx/device.h"

namespace zarvo::bitmap {

namespace gfx = platform::gfx;

constexpr int kMaxNumber = 22'000'000;

struct Bitmap {
  // Bitmap 0 holds no surfaces: the screen's (screenSurface, screenDepthSurface) are its own.
  gfx::Ref<gfx::Surface> surface;  // a lockable render target
  gfx::Ref<gfx::Surface> depthSurface;
  int width = 0, height = 0;
  int depth = 0;  // bits per pixel
  int mirrored = 0, flipped = 0;
  int fade = 0;  // the last FadeBitmap percentage (kept, not used)
};

struct BitmapState {
  CoreData* core = nullptr;
  ErrorSlot errors;
  IdList<Bitmap> bitmaps;
  gfx::Format format = gfx::Format::Unknown;  // of new bitmaps; Unknown: the screen's
};

BitmapState& State();

// ---- Numbers ------------------------------------------------------------------------------------
// Which numbers a command accepts before it looks for the bitmap: every number up to
// kMaxNumber (negative ones then do not exist), the ones a program may make and load (0 and
// up), or the ones it may create and delete (1 and up).
enum class Range { UpToMax, Loadable, Made };

bool InRange(int number, Range range);
// The bitmap, or null with 1001 (out of range) or 1002 (missing) reported.
Bitmap* Find(int number, Range range = Range::UpToMax);
// The bitmap's colour surface: its own, or the screen's for bitmap 0.
gfx::Surface* SurfaceOf(int number, const Bitmap& bitmap);
// Its pixels (0, 0) to (width, height): the record's size, within the surface.
gfx::Rect AreaOf(int number, const Bitmap& bitmap);

// ---- Making and selecting -----------------------------------------------------------------------
// The format new bitmaps take now.
gfx::Format NewBitmapFormat();
// A bitmap of that size and format (render target and depth surface); nullopt after showing
// "Failed to create new bitmap".
std::optional<Bitmap> MakeBitmap(int width, int height, gfx::Format format);
// Stores the bitmap under the number (replacing one there), keeping the selection on that
// number pointed at the new surfaces.
Bitmap& Store(int number, Bitmap bitmap);
// Makes the bitmap the device's target and the record's render surface; the 2D module follows.
void Select(int number);

}  // namespace zarvo::bitmap
