// Drawing sprites: the per-frame batch in priority order, the background behind the sprites,
// and the immediate draws (pasted sprites and images, texture quads).
#include <algorithm>

#include "display/device_internal.h"
#include "image/image.h"
#include "sprite/sprite.h"
#include "sprite/state_internal.h"

namespace zarvo::sprite {
namespace {

void SetBatchStates(gfx::Device& d) {
  using namespace gfx::rs;
  constexpr std::uint32_t kMaterial = 0, kColour1 = 1;
  const std::pair<std::uint32_t, std::uint32_t> states[] = {
      {AlphaTestEnable, 0},
      {FillMode, static_cast<std::uint32_t>(gfx::Fill::Solid)},
      {DitherEnable, 0},
      {Lighting, 0},
      {CullMode, static_cast<std::uint32_t>(gfx::Cull::None)},
      {FogEnable, 0},
      {ZWriteEnable, 0},
      {ZEnable, 0},
      {ColorVertex, 1},
      {DiffuseMaterialSource, kColour1},
      {SpecularMaterialSource, kMaterial},
      {AmbientMaterialSource, kMaterial},
      {EmissiveMaterialSource, kMaterial},
      {SpecularEnable, 0},
      {MultisampleAntialias, 0},
      {AlphaBlendEnable, 1},
      {SrcBlend, static_cast<std::uint32_t>(gfx::Blend::SrcAlpha)},
      {DestBlend, static_cast<std::uint32_t>(gfx::Blend::InvSrcAlpha)},
  };
  for (const auto& [state, value] : states) d.setRenderState(state, value);
  d.setFvf(kSpriteFvf);
  const auto filter = static_cast<std::uint32_t>(State().filter != 0 ? gfx::TexFilter::Linear : gfx::TexFilter::Point);
  d.setSamplerState(0, gfx::ss::MagFilter, filter);
  d.setSamplerState(0, gfx::ss::MinFilter, filter);
  d.setSamplerState(0, gfx::ss::MipFilter, static_cast<std::uint32_t>(gfx::TexFilter::None));
  const auto modulate = static_cast<std::uint32_t>(gfx::TexOp::Modulate);
  d.setTextureStageState(0, gfx::tss::ColorOp, modulate);
  d.setTextureStageState(0, gfx::tss::ColorArg1, gfx::ta::Texture);
  d.setTextureStageState(0, gfx::tss::ColorArg2, gfx::ta::Diffuse);
  d.setTextureStageState(0, gfx::tss::AlphaOp, modulate);
  d.setTextureStageState(0, gfx::tss::AlphaArg1, gfx::ta::Texture);
  d.setTextureStageState(0, gfx::tss::AlphaArg2, gfx::ta::Diffuse);
}

// Consecutive sprites with the same texture and blending go to the device as one batch of quads.
class QuadRun {
 public:
  // The quads are gathered in the module's buffer, a batch's worth at a time.
  explicit QuadRun(gfx::Device& device) : device_(device), vertices_(State().vertices) {
    vertices_.resize(4 * gfx::Device::kQuadsPerBatch);
  }

  void add(const SpriteRecord& s, gfx::Texture* texture) {
    if (!started_ || s.transparent != blending_ || texture != texture_) {
      flush();
      if (!started_ || s.transparent != blending_) device_.setRenderState(gfx::rs::AlphaBlendEnable, s.transparent);
      if (!started_ || texture != texture_) device_.setTexture(0, texture);
      started_ = true;
      blending_ = s.transparent;
      texture_ = texture;
    }
    std::copy_n(s.quad.data(), 4, &vertices_[4 * quads_]);  // copied inline, not by a call
    if (++quads_ == gfx::Device::kQuadsPerBatch) flush();  // drawn while the next are gathered
  }

  void flush() {
    if (quads_ > 0) device_.drawQuads(vertices_.data(), quads_, sizeof(SpriteVertex));
    quads_ = 0;
  }

 private:
  gfx::Device& device_;
  std::vector<SpriteVertex>& vertices_;
  std::uint32_t quads_ = 0;
  bool started_ = false;
  bool blending_ = true;
  gfx::Texture* texture_ = nullptr;
};

// The texture a sprite shows: its image's current one (looked up once per run of sprites of one
// image), or the texture it was given.
class TextureLookup {
 public:
  gfx::Texture* of(const SpriteRecord& s) {
    if (s.image <= 0) return s.texture.get();
    if (s.image != image_) {
      image_ = s.image;
      texture_ = GetImageTexture(s.image);
    }
    return texture_;
  }

 private:
  int image_ = 0;
  gfx::Texture* texture_ = nullptr;
};

gfx::Surface* BackBuffer(gfx::Device& device) {
  SpriteState& st = State();
  if (!st.backBuffer) {
    gfx::Surface* surface = nullptr;
    if (device.getBackBuffer(0, &surface) == gfx::Result::Ok) st.backBuffer = gfx::Ref<gfx::Surface>::adopt(surface);
  }
  return st.backBuffer.get();
}

// Draws the sprites that `forEach` hands to its argument, in that order, with the batch's
// states set once around them.
template <class ForEach>
void DrawEach(gfx::Device& device, ForEach forEach) {
  SetBatchStates(device);
  QuadRun run(device);
  TextureLookup textures;
  forEach([&](const SpriteRecord& s) {
    if (s.visible) run.add(s, textures.of(s));
  });
  run.flush();
  device.setRenderState(gfx::rs::AlphaBlendEnable, 0);
  device.setRenderState(gfx::rs::ZEnable, 1);
}

// Whether any sprite is drawn (priority not below 0), and whether the priorities of those drawn
// never fall along the store.
void CheckDrawOrder(SpriteState& st) {
  int highest = 0;
  st.anyDrawn = false;
  st.inDrawOrder = true;
  for (const auto& entry : st.sprites) {
    const int priority = entry.record.priority;
    if (priority < 0) continue;
    st.anyDrawn = true;
    if (priority < highest) st.inDrawOrder = false;
    highest = priority;
  }
  st.drawOrderKnown = true;
}

}  // namespace

void DrawBatch(const std::vector<const SpriteRecord*>& sprites) {
  gfx::Device* device = display::CurrentDevice();
  if (device == nullptr || sprites.empty()) return;
  DrawEach(*device, [&](auto draw) {
    for (const SpriteRecord* s : sprites) draw(*s);
  });
}

void DrawAllSprites() {
  SpriteState& st = State();
  if (!st.drawOrderKnown) CheckDrawOrder(st);
  gfx::Device* device = display::CurrentDevice();
  if (device == nullptr || !st.anyDrawn) return;
  if (st.inDrawOrder) {  // one walk over the store, as it lies
    DrawEach(*device, [&](auto draw) {
      for (const auto& entry : st.sprites) {
        if (entry.record.priority >= 0) draw(entry.record);
      }
    });
    return;
  }
  st.batch.clear();
  for (const auto& entry : st.sprites) {
    if (entry.record.priority >= 0) st.batch.push_back(&entry.record);
  }
  // A stable sort keeps creation order among sprites of one priority.
  std::stable_sort(st.batch.begin(), st.batch.end(),
                   [](const SpriteRecord* a, const SpriteRecord* b) { return a->priority < b->priority; });
  DrawBatch(st.batch);
}

void SaveSpriteBackground() {
  SpriteState& st = State();
  gfx::Device* device = display::CurrentDevice();
  if (device == nullptr) return;
  gfx::Surface* back = BackBuffer(*device);
  if (back == nullptr) return;
  if (!st.savedBackground) {
    gfx::Surface* copy = nullptr;
    if (device->createOffscreenPlainSurface(back->width(), back->height(), back->format(), gfx::Pool::SystemMem,
                                            &copy) != gfx::Result::Ok) {
      return;
    }
    st.savedBackground = gfx::Ref<gfx::Surface>::adopt(copy);
  }
  if (st.backgroundMode == 1) device->getRenderTargetData(back, st.savedBackground.get());
}

void RestoreSpriteBackground() {
  SpriteState& st = State();
  gfx::Device* device = display::CurrentDevice();
  if (device == nullptr) return;
  if (st.backgroundMode == 1 && st.savedBackground) {
    if (gfx::Surface* back = BackBuffer(*device)) device->updateSurface(st.savedBackground.get(), nullptr, back, nullptr);
  } else if (st.backgroundMode == 2 && !st.sprites.empty() && st.core != nullptr) {
    gfx::Surface* depth = nullptr;
    std::uint32_t flags = gfx::clear::Target;
    if (device->getDepthStencilSurface(&depth) == gfx::Result::Ok && depth != nullptr) {
      flags |= gfx::clear::ZBuffer | (gfx::HasStencil(depth->format()) ? gfx::clear::Stencil : 0u);
      depth->release();
    }
    device->clear(0, nullptr, flags, st.core->backdropColour, 1.0f, 0);
  }
}

void DrawImageAt(int image, int x, int y, float uExtent, float vExtent, int transparent) {
  if (GetImageTexture(image) == nullptr) return;
  SpriteRecord s;
  TakeImage(s, image);
  s.uExtent = uExtent;
  s.vExtent = vExtent;
  s.transparent = transparent == 1;
  s.x = static_cast<float>(x);
  s.y = static_cast<float>(y);
  InitialQuad(s);
  Place(s);
  SetTextureCoordinates(s);
  DrawBatch({&s});
}

void DrawTextureQuad(ImageTexture* texture, float uExtent, float vExtent, int left, int top, int right, int bottom) {
  SpriteRecord s;
  s.texture = texture;
  s.transparent = false;
  const float l = static_cast<float>(left) - 0.5f, t = static_cast<float>(top) - 0.5f;
  const float r = static_cast<float>(right) - 0.5f, b = static_cast<float>(bottom) - 0.5f;
  // Upside down: v runs from the extent's size at the top to 0 at the bottom.
  const float vTop = vExtent < 0 ? -vExtent : 0, vBottom = vExtent < 0 ? 0 : vExtent;
  s.quad = {{{l, t, 0.5f, 1.0f, 0xFFFFFFFF, 0, vTop},
             {r, t, 0.5f, 1.0f, 0xFFFFFFFF, uExtent, vTop},
             {l, b, 0.5f, 1.0f, 0xFFFFFFFF, 0, vBottom},
             {r, b, 0.5f, 1.0f, 0xFFFFFFFF, uExtent, vBottom}}};
  DrawBatch({&s});
}

}  // namespace zarvo::sprite

namespace zarvo {

void PasteSprite(int sprite, float x, float y) {
  const sprite::SpriteRecord* s = sprite::Checked(sprite);
  if (s == nullptr) return;
  sprite::SpriteRecord pasted = *s;
  pasted.x = x;
  pasted.y = y;
  pasted.visible = true;
  sprite::Place(pasted);
  sprite::DrawBatch({&pasted});
}

}  // namespace zarvo
