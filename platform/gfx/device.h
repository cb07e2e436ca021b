// The software graphics device: resources, states, copies and clears, drawing of
// pre-transformed and transformed vertices (the fixed-function pipeline: transforms, lights,
// material, fog, clip planes, eight texture stages, stencil), and presentation into a
// PresentTarget. One device per display; calls come from one thread. Draw calls process their
// vertices at once and collect the primitives into batches, which run when the pixels are
// needed or a pixel state changes; large batches give a share of their rows to a second core,
// which may still be drawing them while the caller goes on (any access to pixels waits for it).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/adapter.h"
#include "platform/gfx/buffer.h"
#include "platform/gfx/declaration.h"
#include "platform/gfx/state.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/texture.h"
#include "platform/gfxutil/maths_types.h"

namespace zarvo::platform::gfx {

class PresentTarget;
class StateBlock;
struct Pipeline;
struct DrawBatch;
struct SharedRows;

struct GammaRamp {
  std::array<std::uint16_t, 256> red{}, green{}, blue{};
  static GammaRamp identity();  // entry i = i * 257
};

// Texture size the device accepts for a wanted size: each edge rounded up to a power of two
// when the caps ask for it, then limited to the caps' maximum (a 100 x 60 picture gets 128 x 64).
void RoundTextureSize(const Caps& caps, int& width, int& height);

class Device : public Resource {
 public:
  // ==== Frame and presentation =====================================================================
  Result beginScene();
  Result endScene();
  // Shows the back buffer (or `source` of it) in the target's client area (or `dest` of it),
  // scaled when the sizes differ, through the gamma ramp. The back buffer keeps its pixels.
  Result present(const Rect* source, const Rect* dest);
  // Ok, DeviceLost (wait) or DeviceNotReset (release this device and create a new one).
  Result testCooperativeLevel() const;
  void setGammaRamp(const GammaRamp& ramp);
  GammaRamp gammaRamp() const { return gamma_; }

  // ==== Information ================================================================================
  Result getGraphics(Graphics** out);
  Caps caps() const { return caps_; }
  PresentParams presentParams() const { return params_; }
  Result getBackBuffer(int index, Surface** out);
  Result getRenderTarget(int index, Surface** out);
  Result getDepthStencilSurface(Surface** out);

  // ==== Resources (each result carries a reference for the caller) =================================
  Result createTexture(int width, int height, int levels, std::uint32_t usage, Format format, Pool pool,
                       Texture** out);
  Result createCubeTexture(int edge, int levels, std::uint32_t usage, Format format, Pool pool, Texture** out);
  Result createRenderTarget(int width, int height, Format format, int multiSample, int quality, bool lockable,
                            Surface** out);
  Result createDepthStencilSurface(int width, int height, Format format, int multiSample, int quality,
                                   bool discard, Surface** out);
  Result createOffscreenPlainSurface(int width, int height, Format format, Pool pool, Surface** out);
  Result createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool, Buffer** out);
  Result createIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool, Buffer** out);

  // ==== Clears and copies ==========================================================================
  // Clears the rectangles (all of the viewport when none) of the render target, depth and
  // stencil, limited to the viewport. Asking for depth or stencil without such a buffer fails.
  Result clear(int rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb, float z,
               std::uint32_t stencil);
  // Copies a rectangle between surfaces of the same format with point or linear filtering when
  // the sizes differ; overlapping areas of one surface copy as if through a temporary.
  Result stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                     StretchFilter filter);
  Result colorFill(Surface* surface, const Rect* rect, std::uint32_t argb);
  // Render target to a system-memory surface of the same size and format, and back.
  Result getRenderTargetData(Surface* renderTarget, Surface* sysmem);
  Result updateSurface(Surface* source, const Rect* sourceRect, Surface* dest, const int* destPoint);

  // ==== Targets and viewport =======================================================================
  Result setRenderTarget(int index, Surface* surface);  // resets the viewport to the whole target
  Result setDepthStencilSurface(Surface* surface);
  Result setViewport(const Viewport& viewport);
  Viewport viewport() const { return viewport_; }

  // ==== States (numbers as in state.h) =============================================================
  // Setting a state to the value it has costs nothing.
  Result setRenderState(std::uint32_t state, std::uint32_t value);
  std::uint32_t renderState(std::uint32_t state) const;
  Result setTextureStageState(int stage, std::uint32_t state, std::uint32_t value);
  std::uint32_t textureStageState(int stage, std::uint32_t state) const;
  Result setSamplerState(int sampler, std::uint32_t state, std::uint32_t value);
  std::uint32_t samplerState(int sampler, std::uint32_t state) const;
  Result setTexture(int stage, Texture* texture);
  Texture* texture(int stage) const;  // no reference taken

  // ==== Transforms, lights, material, clip planes ==================================================
  // World, view, projection (row vectors: a point p is drawn at p * world * view * projection)
  // and the texture transforms of the stages.
  Result setTransform(TransformType type, const gfxutil::Mat4& matrix);
  Result getTransform(TransformType type, gfxutil::Mat4& out) const;
  // Lights by any index (sparse); up to 8 enabled lights light a vertex, the lowest indices
  // first. Enabling an index never set makes it a white directional light along +z.
  Result setLight(std::uint32_t index, const Light& light);
  Result getLight(std::uint32_t index, Light& out) const;  // InvalidCall for an index never set
  Result lightEnable(std::uint32_t index, bool enable);
  Result getLightEnable(std::uint32_t index, bool& out) const;
  Result setMaterial(const Material& material);
  Material material() const { return state_.material; }
  // User clip plane `index` (0..5) in world space: points with a x + b y + c z + d < 0 are cut
  // away while the plane's bit is set in the clip-plane-enable render state.
  Result setClipPlane(int index, const gfxutil::Plane& plane);
  Result getClipPlane(int index, gfxutil::Plane& out) const;

  // ==== State blocks ===============================================================================
  // Between these, setters record into the new block instead of changing the device.
  Result beginStateBlock();
  Result endStateBlock(StateBlock** out);

  // ==== Vertex input and drawing ===================================================================
  // The vertex format: flexible vertex format bits or a declaration; setting one clears the other.
  Result setFvf(std::uint32_t fvf);
  std::uint32_t fvf() const { return fvf_; }
  Result createVertexDeclaration(const VertexElement* elements, VertexDeclaration** out);
  Result setVertexDeclaration(VertexDeclaration* declaration);
  VertexDeclaration* vertexDeclaration() const { return declaration_.get(); }  // no reference taken
  // Streams 0..kMaxStreams-1; flexible vertex formats read stream 0.
  Result setStreamSource(int stream, Buffer* buffer, std::uint32_t offset, std::uint32_t stride);
  Result setIndices(Buffer* indices);
  Result drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount);
  Result drawIndexedPrimitive(PrimitiveType type, int baseVertex, std::uint32_t minIndex,
                              std::uint32_t vertexCount, std::uint32_t startIndex, std::uint32_t primitiveCount);
  Result drawPrimitiveUp(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                         std::uint32_t stride);
  Result drawIndexedPrimitiveUp(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                std::uint32_t primitiveCount, const void* indices, Format indexFormat,
                                const void* vertices, std::uint32_t stride);
  // Quads of four pre-transformed vertices (top-left, top-right, bottom-left, bottom-right, each
  // a two-triangle strip), drawn in order with the same result as one drawPrimitiveUp of a
  // strip per quad, but collected thousands to a call (quad_batch.cpp).
  Result drawQuads(const void* vertices, std::uint32_t quadCount, std::uint32_t stride);
  // Quads collected into one batch: callers gathering more can hand each such share over as
  // it is ready, so that it is drawn while they gather the next.
  static constexpr std::uint32_t kQuadsPerBatch = 4096;

  // ==== Test and tuning switches ===================================================================
  // What the device did since it was made: pipelines derived from changed states, and
  // batches of collected draws run.
  struct Statistics {
    std::uint64_t validations = 0, batches = 0;
  };
  Statistics statistics() const { return stats_; }
  // Forces the general span loops instead of the fast paths (tests compare the two).
  void forceGeneralPath(bool on);
  // Lets large draws and clears hand a share of their rows to a second thread.
  void useSecondCore(bool on) { secondCore_ = on; }
  // Finishes the draws collected so far. Locks, copies, clears and presents do it first, so
  // callers see every draw; draws of changed pixel states start when the change is made.
  void flushDraws();
  // Draw calls accepted since the device was made (whether or not they covered any pixel).
  std::uint64_t drawCallCount() const { return drawCalls_; }

 private:
  friend class Graphics;
  friend class StateBlock;
  Device(Graphics* graphics, const Caps& caps, const PresentParams& params, std::uint64_t epoch);
  ~Device() override;
  Result init();
  bool lost() const;
  void markDirty(std::uint32_t bits) { state_.dirtyBits |= bits; }
  // A state change: collected draws of the old pixel states are handed over to run first.
  void changed(std::uint32_t bits);
  const VertexLayout& layout() const;
  // Draws from streams holding `vertexCount` vertices (indices relative to them, plus
  // `baseVertex`; without indices the vertices in order).
  Result drawVertices(PrimitiveType type, std::uint32_t primitiveCount, const StreamData* streams,
                      std::uint32_t vertexCount, const void* indices, Format indexFormat, int baseVertex);
  // Draws quads of four vertices from user memory, each a two-triangle strip.
  Result drawQuadList(const void* vertices, std::uint32_t quadCount, std::uint32_t stride);
  // Brings the pipeline up to date for a draw; false when it draws nothing (lost device, no
  // target, empty viewport).
  bool readyToDraw();
  // Processes vertices lowest .. lowest + count - 1 of the streams into the batch (transformed
  // ones without `attributes`: positions only); returns the batch index of the first.
  std::uint32_t collectVertices(const StreamData* streams, std::uint32_t lowest, std::uint32_t count,
                                bool attributes);
  // A draw was collected: marks the batch pending and runs it when full.
  void collected();
  // Draws from user memory (stream 0) holding `vertexCount` vertices.
  Result drawUserMemory(PrimitiveType type, std::uint32_t primitiveCount, std::uint32_t vertexCount,
                        const void* indices, Format indexFormat, const void* vertices, std::uint32_t stride);
  // The vertices each bound stream holds from `startVertex` on (0 when a stream the layout
  // reads is unbound or too short).
  std::uint32_t boundStreams(std::uint32_t startVertex, StreamData* out) const;
  // Runs the collected draws (see draw.cpp); with `wait`, returns when they are drawn.
  void runBatch(bool wait);
  // Hands the collected draws over to be run, without waiting (a pixel state is about to change).
  void runCollected();
  // Draws what is left of the running batch here and returns when the helper's piece is done.
  void finishRunning();

  Ref<Graphics> graphics_;
  Caps caps_;
  PresentParams params_;
  std::uint64_t epoch_;

  Ref<Surface> backBuffer_, autoDepth_;
  Ref<Surface> renderTarget_, depthStencil_;
  Viewport viewport_;
  DeviceState state_;
  std::array<Ref<Texture>, kMaxSamplers> textures_;
  std::uint32_t fvf_ = 0;
  Ref<VertexDeclaration> declaration_;
  VertexLayout fvfLayout_;
  struct Stream {
    Ref<Buffer> buffer;
    std::uint32_t offset = 0, stride = 0;
  };
  std::array<Stream, kMaxStreams> streams_;
  Ref<Buffer> indices_;

  bool inScene_ = false;
  GammaRamp gamma_ = GammaRamp::identity();
  Ref<StateBlock> recording_;
  std::unique_ptr<Pipeline> pipeline_;
  std::unique_ptr<VertexSetup> vertexSetup_;
  std::unique_ptr<DrawBatch> batch_;
  // The batch being drawn (partly on the helper thread) while the next one is collected.
  std::unique_ptr<DrawBatch> running_;
  std::unique_ptr<Pipeline> runningPipeline_;
  std::shared_ptr<SharedRows> runningRows_;  // its rows, in pieces for this thread and the helper
  std::vector<std::uint32_t> frame_;  // the presented picture when it needs converting
  bool forceGeneral_ = false;
  bool secondCore_ = true;
  Statistics stats_;
  std::uint64_t drawCalls_ = 0;
};

// A recorded set of states: apply() sets them on the device, capture() re-reads their current
// values from it.
class StateBlock : public Resource {
 public:
  Result apply();
  Result capture();

 private:
  friend class Device;
  explicit StateBlock(Device* device);
  ~StateBlock() override;
  struct Impl;
  Ref<Device> device_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zarvo::platform::gfx
