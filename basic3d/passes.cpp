// The frame step's entries: preparation (camera, texture order, culling), the solid pass, the
// transparent pass (farthest first), the overlay passes (screen-locked objects, then objects
// over a cleared depth buffer), the stencil bracket, and the animation frame counter.
#include <algorithm>
#include <cmath>

#include "basic3d/basic3d_internal.h"
#include "basic3d/draw_internal.h"

namespace zarvo::basic3d {
namespace {

constexpr float kLockedFieldOfView = 61.962135f;  // degrees
constexpr float kCullMargin = 1.25f;

bool OnThisCamera(const ObjectRecord& object, int camera) {
  if (camera < 0 || camera >= 32) return true;
  return ((object.cameraMask >> camera) & 1u) != 0;
}

// Texture order: the image of the first mesh's stage 0 (0 without one), ties kept in live order.
void SortByTexture() {
  ModuleState& st = State();
  DrawManager& dm = st.draw;
  struct Keyed {
    int key;
    ObjectRecord* object;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(st.objects.size());
  for (auto& entry : st.objects) {
    ObjectRecord& object = *entry.record;
    const ObjectRecord& source = object.source();
    if (source.meshes.empty()) continue;
    const MeshRecord& first = *source.meshes[0];
    keyed.push_back({first.slots.empty() ? 0 : first.slots[0].image, &object});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  dm.sorted.clear();
  dm.sorted.reserve(keyed.size());
  for (const Keyed& k : keyed) dm.sorted.push_back(k.object);
  dm.resort = false;
  dm.lastLiveCount = st.objects.size();
}

// The bounding sphere, moved and grown with the object, against the six planes.
bool OutsideView(ObjectRecord& object) {
  const DrawManager& dm = State().draw;
  const ObjectRecord& source = object.source();
  const Placement& p = object.placement;
  const float largest = std::fmax(std::fabs(p.scale.x), std::fmax(std::fabs(p.scale.y), std::fabs(p.scale.z)));
  const float radius = source.collision.radius * largest;
  if (!(radius > 0)) return false;
  gu::Vec3 centre = source.collision.centre;
  if (source.root) centre = centre + source.root->offset;
  centre = gu::TransformCoord(centre, p.world);
  for (const gu::Plane& plane : dm.frustum) {
    if (gu::PlaneDotCoord(plane, centre) < -kCullMargin * radius) return true;
  }
  return false;
}

void Cull() {
  DrawManager& dm = State().draw;
  dm.drawList.clear();
  for (ObjectRecord* object : dm.sorted) {
    if (!object->flags.inDrawList) continue;
    UpdateWorld(*object);  // also undoes a glue whose host went away
    if (!object->flags.locked && !object->placement.glued && OutsideView(*object)) continue;
    dm.drawList.push_back(object);
  }
}

// A playing object steps its frame, wrapping when it loops and stopping at the ends otherwise.
void AdvanceAnimation(ObjectRecord& object) {
  AnimationState& a = object.animation;
  if (!a.playing) return;
  const float speed = object.draw.animationSpeed;
  a.frame += speed;
  if (speed >= 0 && a.frame >= a.end) {
    a.frame = a.looping ? a.start : a.end;
    a.playing = a.looping;
  } else if (speed < 0 && a.frame < a.start) {
    a.frame = a.looping ? a.end : a.start;
    a.playing = a.looping;
  }
}

bool Solid(const ObjectRecord& o) { return !o.flags.excluded && !o.flags.transparentSorted && !o.flags.reflective; }

bool Blended(const ObjectRecord& o) {
  const int mode = o.flags.transparencyMode;
  return !o.flags.locked && !o.flags.depthCleared && (o.flags.ghost || mode == 2 || mode == 3 || mode == 5 || mode == 6);
}

// The near and far planes of a perspective projection (1 and 3000 when it is not one).
void DepthRange(const gu::Mat4& m, float* zn, float* zf) {
  *zn = m.m[2][2] != 0 ? -m.m[3][2] / m.m[2][2] : 1.0f;
  *zf = m.m[2][2] != 1 ? m.m[2][2] * *zn / (m.m[2][2] - 1) : 3000.0f;
}

// Mode 5 marks water surfaces: blended objects below the lowest of them count the far plane's
// distance more, so they are drawn before the water, seen through it.
void PutUnderWaterFirst(std::vector<ObjectRecord*>& list) {
  float lowest = 0;
  bool water = false;
  for (const ObjectRecord* o : list) {
    if (!o->flags.mode5) continue;
    lowest = water ? std::min(lowest, o->placement.world.m[3][1]) : o->placement.world.m[3][1];
    water = true;
  }
  if (!water) return;
  float zn, zf;
  DepthRange(State().draw.projection, &zn, &zf);
  for (ObjectRecord* o : list) {
    if (o->placement.world.m[3][1] < lowest) o->draw.distance += zf;
  }
}

// Meshes set the ambient light and fog of their own; the device gets the global ones back
// after each pass, where the light module, the other drawing modules and the next frame read them.
void RestoreGlobals(gfx::Device& d) {
  const DrawManager& dm = State().draw;
  Cache().render(d, gfx::rs::Ambient, dm.globalAmbient);
  Cache().render(d, gfx::rs::FogColor, dm.fogColour);
  Cache().render(d, gfx::rs::FogEnable, dm.fogEnable);
}

template <class Pick>
void DrawPicked(gfx::Device& d, Pick pick) {
  const int camera = RenderCameraId();
  for (ObjectRecord* object : State().draw.drawList) {
    if (OnThisCamera(*object, camera) && pick(*object)) DrawObject(d, *object);
  }
}

// Screen-locked objects are drawn with a 61.962135-degree field of view in the projection's
// aspect and depth range, then the camera's projection comes back. It is built here rather than
// through the camera module's field-of-view service, which acts on the current camera: in
// another camera's pass that would leave the current camera with the wrong field of view.
void SetLockedProjection(gfx::Device& d, bool on) {
  const DrawManager& dm = State().draw;
  if (!on) {
    d.setTransform(gfx::TransformType::Projection, dm.projection);
    return;
  }
  const gu::Mat4& m = dm.projection;
  const float aspect = m.m[0][0] != 0 ? m.m[1][1] / m.m[0][0] : 1.0f;
  float zn, zf;
  DepthRange(m, &zn, &zf);
  d.setTransform(gfx::TransformType::Projection,
                 gu::MatrixPerspectiveFovLH(kLockedFieldOfView * 0.017453292f, aspect, zn, zf));
}

// A quad over the whole render target in one colour, for the stencil passes.
void FullScreenQuad(gfx::Device& d, std::uint32_t colour) {
  gfx::Surface* target = nullptr;
  float width = 0, height = 0;
  if (gfx::Succeeded(d.getRenderTarget(0, &target)) && target != nullptr) {
    width = static_cast<float>(target->desc().width);
    height = static_cast<float>(target->desc().height);
    target->release();
  }
  struct Vertex {
    float x, y, z, rhw;
    std::uint32_t colour;
  };
  const Vertex quad[4] = {{0, 0, 0, 1, colour}, {width, 0, 0, 1, colour}, {0, height, 0, 1, colour},
                          {width, height, 0, 1, colour}};
  d.setFvf(gfx::fvf::XyzRhw | gfx::fvf::Diffuse);
  d.drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
  Cache().reset();
}

}  // namespace

// ---- Entries --------------------------------------------------------------------------------------
void DrawMain() {
  gfx::Device* d = Device();
  if (d == nullptr) return;
  ModuleState& st = State();
  DrawManager& dm = st.draw;
  DrawOrder().clear();
  dm.globalAmbient = d->renderState(gfx::rs::Ambient);
  dm.fogColour = d->renderState(gfx::rs::FogColor);
  dm.fogEnable = d->renderState(gfx::rs::FogEnable);
  ReadCamera(*d);
  ApplyDefaultStates(*d);
  for (auto& entry : st.objects) AdvanceAnimation(*entry.record);
  if (dm.resort || dm.lastLiveCount != st.objects.size()) SortByTexture();
  Cull();
  DrawPicked(*d, Solid);
  RestoreGlobals(*d);
}

void DrawTransparent() {
  gfx::Device* d = Device();
  if (d == nullptr) return;
  Cache().reset();  // the particle pass before this one sets the device's states itself
  DrawManager& dm = State().draw;
  const int camera = RenderCameraId();
  dm.transparent.clear();
  for (ObjectRecord* object : dm.drawList) {
    if (!OnThisCamera(*object, camera) || !Blended(*object)) continue;
    UpdateWorld(*object);
    const gu::Mat4& w = object->placement.world;
    object->draw.distance = gu::Length(gu::Vec3{w.m[3][0], w.m[3][1], w.m[3][2]} - dm.cameraPosition);
    dm.transparent.push_back(object);
  }
  PutUnderWaterFirst(dm.transparent);
  std::stable_sort(dm.transparent.begin(), dm.transparent.end(),
                   [](const ObjectRecord* a, const ObjectRecord* b) { return a->draw.distance > b->draw.distance; });
  for (ObjectRecord* object : dm.transparent) DrawObject(*d, *object);
  RestoreGlobals(*d);
}

void DrawOverlays() {
  gfx::Device* d = Device();
  if (d == nullptr) return;
  Cache().reset();  // so does the late terrain pass
  DrawManager& dm = State().draw;
  const int camera = RenderCameraId();
  auto locked = [camera](const ObjectRecord& o) { return OnThisCamera(o, camera) && o.flags.locked; };
  if (std::any_of(dm.drawList.begin(), dm.drawList.end(), [&](ObjectRecord* o) { return locked(*o); })) {
    d->setTransform(gfx::TransformType::View, gu::MatrixIdentity());
    SetLockedProjection(*d, true);
    DrawPicked(*d, [](const ObjectRecord& o) { return o.flags.locked; });
    d->setTransform(gfx::TransformType::View, dm.view);
    SetLockedProjection(*d, false);
  }
  auto cleared = [](const ObjectRecord& o) { return o.flags.depthCleared && !o.flags.locked; };
  bool clearedDepth = false;
  for (ObjectRecord* object : dm.drawList) {
    if (!OnThisCamera(*object, camera) || !cleared(*object)) continue;
    if (!clearedDepth) d->clear(0, nullptr, gfx::clear::ZBuffer, 0, 1.0f, 0);
    clearedDepth = true;
    DrawObject(*d, *object);
  }
  RestoreGlobals(*d);
}

// Stencil shadows: the stencil starts clear; at the end every marked pixel is darkened by the
// shade strength, layer by layer.
void StencilStart() {
  gfx::Device* d = Device();
  DrawManager& dm = State().draw;
  if (d == nullptr || dm.stencilMode != 1 || !dm.shadowsOn) return;
  d->clear(0, nullptr, gfx::clear::Stencil, 0, 1.0f, 0);
}

void StencilEnd() {
  gfx::Device* d = Device();
  DrawManager& dm = State().draw;
  if (d == nullptr || dm.stencilMode != 1 || !dm.shadowsOn) return;
  const int layers = std::max(dm.shadowLayers, 1);
  const int strength = dm.shadowStrength / layers;
  auto shade = [&](std::uint32_t alpha, gfx::Cmp func, std::uint32_t reference, gfx::StencilOp pass) {
    d->setRenderState(gfx::rs::StencilFunc, static_cast<std::uint32_t>(func));
    d->setRenderState(gfx::rs::StencilRef, reference);
    d->setRenderState(gfx::rs::StencilPass, static_cast<std::uint32_t>(pass));
    FullScreenQuad(*d, (std::min<std::uint32_t>(alpha, 255) << 24) | (dm.shadowColour & 0xFFFFFF));
  };
  d->setRenderState(gfx::rs::ZEnable, 0);
  d->setRenderState(gfx::rs::StencilEnable, 1);
  d->setRenderState(gfx::rs::AlphaBlendEnable, 1);
  d->setRenderState(gfx::rs::SrcBlend, static_cast<std::uint32_t>(gfx::Blend::SrcAlpha));
  d->setRenderState(gfx::rs::DestBlend, static_cast<std::uint32_t>(gfx::Blend::InvSrcAlpha));
  d->setTextureStageState(0, gfx::tss::ColorOp, static_cast<std::uint32_t>(gfx::TexOp::SelectArg1));
  d->setTextureStageState(0, gfx::tss::ColorArg1, gfx::ta::Diffuse);
  d->setTextureStageState(0, gfx::tss::AlphaOp, static_cast<std::uint32_t>(gfx::TexOp::SelectArg1));
  d->setTextureStageState(0, gfx::tss::AlphaArg1, gfx::ta::Diffuse);
  if (layers > 1) {
    for (int i = -layers; i <= -1; ++i) {
      shade(static_cast<std::uint32_t>(-i * strength), gfx::Cmp::Equal, static_cast<std::uint32_t>(i),
            gfx::StencilOp::Zero);
    }
  }
  shade(static_cast<std::uint32_t>(layers > 1 ? strength * layers : strength), gfx::Cmp::NotEqual, 0,
        gfx::StencilOp::Keep);
  d->setRenderState(gfx::rs::ZEnable, 1);
  d->setRenderState(gfx::rs::StencilEnable, 0);
  d->setRenderState(gfx::rs::AlphaBlendEnable, 0);
  Cache().reset();
}

void RememberPlacement() {
  for (auto& entry : State().objects) {
    ObjectRecord& o = *entry.record;
    o.lastPosition = o.placement.position;
    o.lastRotation = o.placement.rotation;
    o.lastFreeFlight = o.placement.freeFlightMatrix;
  }
}

// ---- For tests ------------------------------------------------------------------------------------
const std::vector<int>& LastDrawOrder() { return DrawOrder(); }

}  // namespace zarvo::basic3d
