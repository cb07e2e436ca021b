// Loading picture files into bitmaps.
#include <utility>

#include "bitmap/bitmap.h"
#include "bitmap/state_internal.h"
#include "core/media_file_internal.h"
#include "platform/gfxutil/texture_files.h"

namespace zarvo {

namespace gfxutil = platform::gfxutil;
using bitmap::Bitmap;
using bitmap::State;

namespace {

// The part of the picture that fits the bitmap, from the top left, in the bitmap's format;
// false when the program holds the bitmap locked.
bool CopyPicture(const gfxutil::Image& picture, int number, const Bitmap& bitmap) {
  const platform::gfx::Rect area = bitmap::AreaOf(number, bitmap);
  const gfxutil::Rect into{area.left, area.top, area.right, area.bottom};
  const gfxutil::SurfaceLock lock(bitmap::SurfaceOf(number, bitmap), 0);
  return lock.ok() && gfxutil::LoadSurfaceFromImage(lock.view(), &into, picture, nullptr, gfxutil::Filter::None,
                                                    gfxutil::kNoColourKey);
}

}  // namespace

void LoadBitmap(const char* file, int number) {
  bitmap::BitmapState& s = State();
  if (!bitmap::InRange(number, bitmap::Range::Loadable)) {
    s.errors.report(1001);
    return;
  }
  if (s.core == nullptr) return;
  gfxutil::Image picture;
  {
    const MediaFile media(*s.core, file);
    if (!gfxutil::DecodeImageFile(media.path(), {}, picture)) {
      s.errors.report(1003);
      return;
    }
  }

  Bitmap* bitmap = s.bitmaps.find(number);
  if (bitmap == nullptr) {
    std::optional<Bitmap> made = bitmap::MakeBitmap(picture.width(), picture.height(), bitmap::NewBitmapFormat());
    if (!made) return;
    bitmap = &bitmap::Store(number, std::move(*made));
  }
  if (!CopyPicture(picture, number, *bitmap)) {
    s.errors.report(1003);
    return;
  }
  bitmap::Select(number);
}

void LoadBitmapToScreen(const char* file) { LoadBitmap(file, 0); }

}  // namespace zarvo
