// The bitmap module: its state and entries, the store and its number rules, making, replacing
// and selecting bitmaps, the queries and the bitmap format.
#include "bitmap/bitmap.h"

#include <algorithm>
#include <utility>

#include "bitmap/bitmap_internal.h"
#include "bitmap/state_internal.h"
#include "display/device_internal.h"
#include "display/display_internal.h"
#include "draw2d/draw2d_internal.h"

namespace zarvo::bitmap {
namespace {

// Null until PassCoreData has given the module its core data, so everything that reaches the
// screen through here copes with no screen.
gfx::Surface* Screen() {
  const CoreData* core = State().core;
  return core != nullptr ? display::AsSurface(core->screenSurface) : nullptr;
}

int BitsOf(gfx::Format format) { return display::FormatBits(static_cast<std::uint32_t>(format)); }

// Bitmap 0: the display's size and the screen surface's depth.
void DescribeScreen() {
  // When there is no screen surface yet, the depth keeps the Bitmap default and only the display's
  // width and height are set.
  BitmapState& s = State();
  Bitmap screen;
  screen.width = s.core->displayWidth;
  screen.height = s.core->displayHeight;
  if (const gfx::Surface* surface = Screen()) screen.depth = BitsOf(surface->format());
  s.bitmaps.add(0, std::move(screen));
}

// Selects the screen and lets go of every bitmap.
void ReleaseAll() {
  // The screen is selected before the store is emptied, so the device never keeps a render target
  // or depth surface that the store is about to let go of.
  BitmapState& s = State();
  if (s.core != nullptr && s.core->currentBitmap != 0) Select(0);
  s.bitmaps.clear();
}

}  // namespace

// One store for the whole module; the copy, data and effects files reach the same state through
// this function.
BitmapState& State() {
  static BitmapState state;
  return state;
}

// ---- Module entries -----------------------------------------------------------------------------

void Constructor() { State() = BitmapState{}; }

void Destructor() {
  ReleaseAll();
  State() = BitmapState{};
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

// A null core only clears the pointer and leaves the store as it is; otherwise bitmap 0 is
// described afresh from the display and selected.
void PassCoreData(CoreData* core) {
  State().core = core;
  if (core == nullptr) return;
  DescribeScreen();
  Select(0);
}

// Any mode but 0 redoes PassCoreData with the core already held, and does nothing if no core has
// been passed yet.
void RefreshD3D(int mode) {
  if (mode == 0) {
    ReleaseAll();
  } else if (State().core != nullptr) {
    PassCoreData(State().core);
  }
}

// ---- Numbers ------------------------------------------------------------------------------------

bool InRange(int number, Range range) {
  // UpToMax has no lower bound, so -5 passes it, but Loadable refuses it. Made also refuses 0, the
  // screen.
  switch (range) {
    case Range::UpToMax: return number <= kMaxNumber;
    case Range::Loadable: return number >= 0 && number <= kMaxNumber;
    case Range::Made: return number >= 1 && number <= kMaxNumber;
  }
  return false;
}

// Reports 1001 for a number outside the range and 1002 for a free number, returning null in both
// cases.
Bitmap* Find(int number, Range range) {
  BitmapState& s = State();
  if (!InRange(number, range)) {
    s.errors.report(1001);
    return nullptr;
  }
  Bitmap* bitmap = s.bitmaps.find(number);
  if (bitmap == nullptr) s.errors.report(1002);
  return bitmap;
}

// Bitmap 0 always uses the display's current screen surface rather than a stored one.
gfx::Surface* SurfaceOf(int number, const Bitmap& bitmap) { return number == 0 ? Screen() : bitmap.surface.get(); }

// Clamped to the surface: a 700-wide bitmap on a 640-wide surface gives right 640, and a negative
// width gives 0. With no surface the rect is empty.
gfx::Rect AreaOf(int number, const Bitmap& bitmap) {
  const gfx::Surface* surface = SurfaceOf(number, bitmap);
  if (surface == nullptr) return {};
  return {0, 0, std::clamp(bitmap.width, 0, surface->width()), std::clamp(bitmap.height, 0, surface->height())};
}

// ---- Making and selecting -----------------------------------------------------------------------

gfx::Format NewBitmapFormat() {
  // A format set by SetBitmapFormat wins. Otherwise the screen's format as it is now is used, or
  // Unknown when there is no screen.
  if (State().format != gfx::Format::Unknown) return State().format;
  const gfx::Surface* screen = Screen();
  return screen != nullptr ? screen->format() : gfx::Format::Unknown;
}

// A bitmap needs both a lockable colour surface and a depth surface. If the depth surface fails,
// `held` releases the colour surface as it leaves scope. Every failure, a missing device included,
// shows the runtime error.
std::optional<Bitmap> MakeBitmap(int width, int height, gfx::Format format) {
  gfx::Device* device = display::CurrentDevice();
  gfx::Surface* surface = nullptr;
  gfx::Surface* depth = nullptr;
  // Depth surfaces take the format the display chose for the screen (none: the device refuses).
  const auto depthFormat = static_cast<gfx::Format>(display::CurrentSetup().depthStencilFormat);
  if (device != nullptr && device->createRenderTarget(width, height, format, 0, 0, true, &surface) == gfx::Result::Ok) {
    auto held = gfx::Ref<gfx::Surface>::adopt(surface);
    if (device->createDepthStencilSurface(width, height, depthFormat, 0, 0, false, &depth) == gfx::Result::Ok) {
      Bitmap bitmap;
      bitmap.surface = std::move(held);
      bitmap.depthSurface = gfx::Ref<gfx::Surface>::adopt(depth);
      bitmap.width = width;
      bitmap.height = height;
      bitmap.depth = BitsOf(format);
      return bitmap;
    }
  }
  ShowRuntimeError("Failed to create new bitmap");
  return std::nullopt;
}

// If this number is the current bitmap, it is reselected so the device draws on the new surfaces
// and not on the old ones just replaced.
Bitmap& Store(int number, Bitmap bitmap) {
  BitmapState& s = State();
  s.bitmaps.remove(number);  // a bitmap made again goes to the end of the store
  Bitmap& stored = s.bitmaps.add(number, std::move(bitmap));
  if (s.core != nullptr && s.core->currentBitmap == number) Select(number);
  return stored;
}

// Does nothing when there is no core or no stored bitmap. Without a device or surface, the core's
// fields are still updated and draw2d is still told.
void Select(int number) {
  BitmapState& s = State();
  CoreData* core = s.core;
  const Bitmap* bitmap = s.bitmaps.find(number);
  if (core == nullptr || bitmap == nullptr) return;
  gfx::Surface* target = SurfaceOf(number, *bitmap);
  gfx::Surface* depth = number == 0 ? display::AsSurface(core->screenDepthSurface) : bitmap->depthSurface.get();
  gfx::Device* device = display::CurrentDevice();
  if (device != nullptr && target != nullptr) {
    device->setRenderTarget(0, target);
    device->setDepthStencilSurface(depth);
  }
  core->renderSurface = target;
  core->currentBitmap = number;
  draw2d::RenderSurfaceChanged();
}

}  // namespace zarvo::bitmap

namespace zarvo {

using bitmap::Bitmap;
using bitmap::Range;
using bitmap::State;

namespace {

// A failed Find has already reported its error, and the query gives 0.
int Field(int number, int Bitmap::*field) {
  const Bitmap* bitmap = bitmap::Find(number);
  return bitmap != nullptr ? bitmap->*field : 0;
}

}  // namespace

// The new surface is cleared to transparent black before it is stored, and then it is selected.
void CreateBitmap(int number, int width, int height) {
  if (!bitmap::InRange(number, Range::Made)) {
    State().errors.report(1001);
    return;
  }
  std::optional<Bitmap> made = bitmap::MakeBitmap(width, height, bitmap::NewBitmapFormat());
  if (!made) return;
  display::CurrentDevice()->colorFill(made->surface.get(), nullptr, 0x00000000u);
  bitmap::Store(number, std::move(*made));
  bitmap::Select(number);
}

void DeleteBitmap(int number) {
  if (bitmap::Find(number, Range::Made) == nullptr) return;
  bitmap::Select(0);  // first, so nothing is left drawing on the surfaces let go of
  State().bitmaps.remove(number);
}

void SetCurrentBitmap(int number) {
  if (bitmap::Find(number) != nullptr) bitmap::Select(number);
}

int CurrentBitmap() { return State().core != nullptr ? State().core->currentBitmap : 0; }

// A free number in range gives 0 with no error; only a number out of range reports 1001.
int BitmapExists(int number) {
  if (!bitmap::InRange(number, Range::UpToMax)) {
    State().errors.report(1001);
    return 0;
  }
  return State().bitmaps.contains(number) ? 1 : 0;
}

int BitmapWidth(int number) { return Field(number, &Bitmap::width); }
int BitmapHeight(int number) { return Field(number, &Bitmap::height); }
int BitmapDepth(int number) { return Field(number, &Bitmap::depth); }
int BitmapMirrored(int number) { return Field(number, &Bitmap::mirrored); }
int BitmapFlipped(int number) { return Field(number, &Bitmap::flipped); }

int BitmapExists() { return BitmapExists(CurrentBitmap()); }
int BitmapWidth() { return BitmapWidth(CurrentBitmap()); }
int BitmapHeight() { return BitmapHeight(CurrentBitmap()); }
int BitmapDepth() { return BitmapDepth(CurrentBitmap()); }
int BitmapMirrored() { return BitmapMirrored(CurrentBitmap()); }
int BitmapFlipped() { return BitmapFlipped(CurrentBitmap()); }

void SetBitmapFormat(int format) {
  // -1 becomes Unknown, which makes NewBitmapFormat follow the screen; any other number is used as
  // given.
  State().format = format == -1 ? platform::gfx::Format::Unknown : static_cast<platform::gfx::Format>(format);
}

void BitmapReserved1() { State().errors.report(116); }
void BitmapReserved2() { State().errors.report(116); }

}  // namespace zarvo
