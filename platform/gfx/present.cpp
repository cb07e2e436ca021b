// Presentation: the back buffer (or a part of it) into the target's client area, scaled to the
// destination rectangle by nearest pixel and passed through the gamma ramp. A back buffer that
// already is the finished picture (X8R8G8B8 or A8R8G8B8, same size, identity ramp) is shown
// without a copy.
#include <algorithm>

#include "platform/gfx/device.h"
#include "platform/gfx/present_target.h"

namespace zarvo::platform::gfx {
namespace {

bool IsIdentity(const GammaRamp& g) {
  const GammaRamp id = GammaRamp::identity();
  return g.red == id.red && g.green == id.green && g.blue == id.blue;
}

}  // namespace

Result Device::present(const Rect* source, const Rect* dest) {
  FlushPendingDraws();  // collected draws reach the pixels first
  if (lost()) return Result::DeviceLost;
  PresentTarget* target = params_.target;
  if (!target) return Result::InvalidCall;
  Surface& back = *backBuffer_.get();
  const int cw = target->clientWidth(), ch = target->clientHeight();
  if (cw <= 0 || ch <= 0) return Result::Ok;  // nothing to show into (a minimised window)
  const Rect sr = source ? *source : back.bounds();
  const Rect dr = dest ? *dest : Rect{0, 0, cw, ch};
  if (sr.empty() || sr.left < 0 || sr.top < 0 || sr.right > back.width() || sr.bottom > back.height() || dr.empty()) {
    return Result::InvalidCall;
  }
  const bool direct32 = back.format() == Format::X8R8G8B8 || back.format() == Format::A8R8G8B8;
  const bool identity = IsIdentity(gamma_);
  if (direct32 && identity && dr.left == 0 && dr.top == 0 && dr.width() == cw && dr.height() == ch &&
      sr.width() == cw && sr.height() == ch) {
    target->show(reinterpret_cast<const std::uint32_t*>(back.row(sr.top)) + sr.left, cw, ch, back.pitch());
    return Result::Ok;
  }
  frame_.resize(static_cast<std::size_t>(cw) * ch);  // kept between frames: areas outside dest stay
  std::uint8_t lut[3][256];
  for (int i = 0; i < 256; ++i) {
    lut[0][i] = static_cast<std::uint8_t>(gamma_.blue[i] >> 8);
    lut[1][i] = static_cast<std::uint8_t>(gamma_.green[i] >> 8);
    lut[2][i] = static_cast<std::uint8_t>(gamma_.red[i] >> 8);
  }
  const Rect visible = Intersect(dr, Rect{0, 0, cw, ch});
  std::vector<std::uint32_t> line(static_cast<std::size_t>(sr.width()));
  std::vector<int> column(static_cast<std::size_t>(visible.width()));  // source column of each shown one
  for (int x = visible.left; x < visible.right; ++x) {
    column[static_cast<std::size_t>(x - visible.left)] =
        static_cast<int>((static_cast<std::int64_t>(x - dr.left) * sr.width()) / dr.width());
  }
  int lastRow = -1;
  for (int y = visible.top; y < visible.bottom; ++y) {
    const int sy = sr.top + static_cast<int>((static_cast<std::int64_t>(y - dr.top) * sr.height()) / dr.height());
    if (sy != lastRow) {
      RowToArgb(back.format(), back.row(sy) + sr.left * (FormatBits(back.format()) / 8), line.data(), sr.width());
      if (!identity) {
        for (std::uint32_t& p : line) {
          p = 0xFF000000u | static_cast<std::uint32_t>(lut[2][(p >> 16) & 0xFF]) << 16 |
              static_cast<std::uint32_t>(lut[1][(p >> 8) & 0xFF]) << 8 | lut[0][p & 0xFF];
        }
      }
      lastRow = sy;
    }
    std::uint32_t* out = &frame_[static_cast<std::size_t>(y) * cw] + visible.left;
    for (std::size_t i = 0; i < column.size(); ++i) out[i] = line[static_cast<std::size_t>(column[i])];
  }
  target->show(frame_.data(), cw, ch, cw * 4);
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
