// The graphics system: one adapter (the software device), its display modes, capabilities and
// format checks, and device creation. Everything the adapter reports comes from an
// AdapterConfig, so the window backend can fill in the real desktop and tests can set exact
// mode lists, caps, format answers and creation failures.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/gfx/format.h"
#include "platform/gfx/resource.h"
#include "platform/gfx/state.h"

namespace zarvo::platform::gfx {

class Device;
class PresentTarget;

struct DisplayMode {
  int width = 0, height = 0;
  int refreshRate = 0;
  Format format = Format::Unknown;
};

enum class DeviceType : std::uint32_t { Hardware = 1, Reference = 2, Software = 3 };

// Capability bits the engine reads.
namespace texcaps {
enum : std::uint32_t {
  Perspective = 0x1, Pow2 = 0x2, Alpha = 0x4, SquareOnly = 0x20, NonPow2Conditional = 0x100,
  CubeMap = 0x800, MipMap = 0x4000, MipCubeMap = 0x10000, CubeMapPow2 = 0x20000,
};
}  // namespace texcaps

namespace stencilcaps {
enum : std::uint32_t {
  Keep = 0x1, Zero = 0x2, Replace = 0x4, IncrSat = 0x8, DecrSat = 0x10, Invert = 0x20, Incr = 0x40, Decr = 0x80,
  TwoSided = 0x100, All = 0x1FF,
};
}  // namespace stencilcaps

struct Caps {
  DeviceType deviceType = DeviceType::Software;  // this is no hardware device, and says so
  std::uint32_t textureCaps = texcaps::Perspective | texcaps::Pow2 | texcaps::Alpha | texcaps::CubeMap |
                              texcaps::MipMap | texcaps::MipCubeMap | texcaps::CubeMapPow2;
  int maxTextureWidth = 4096, maxTextureHeight = 4096;
  int maxTextureAspectRatio = 0;  // 0: any
  int maxUserClipPlanes = kMaxClipPlanes;
  std::uint32_t stencilCaps = stencilcaps::All;
  std::uint32_t maxPrimitiveCount = 0xFFFFF;
  std::uint32_t maxVertexIndex = 0xFFFFFF;
  int maxStreams = kMaxStreams;
  int maxTextureBlendStages = kMaxStages, maxSimultaneousTextures = kMaxStages;
  int maxActiveLights = kMaxActiveLights;
  float maxPointSize = kMaxPointSize;
  int maxAnisotropy = 1;
  std::uint32_t vertexShaderVersion = 0, pixelShaderVersion = 0;
  int maxVertexShaderConst = 0;
};

struct AdapterIdentifier {
  std::string driver, description;
  std::uint32_t vendorId = 0, deviceId = 0;
  std::uint64_t memoryBytes = 0;  // memory the adapter draws in
};

// Presentation parameters of a device.
namespace presentflag {
enum : std::uint32_t { LockableBackBuffer = 1, DiscardDepthStencil = 2 };
}  // namespace presentflag
enum class SwapEffect : std::uint32_t { Discard = 1, Flip = 2, Copy = 3 };
// Behaviour flags of device creation.
namespace create {
enum : std::uint32_t { Multithreaded = 4, SoftwareVertexProcessing = 32, HardwareVertexProcessing = 64, MixedVertexProcessing = 128 };
}  // namespace create

struct PresentParams {
  int backBufferWidth = 0, backBufferHeight = 0;  // 0 in windowed mode: the client size
  Format backBufferFormat = Format::Unknown;      // Unknown in windowed mode: the desktop's
  int backBufferCount = 1;
  int multiSampleType = 0, multiSampleQuality = 0;
  SwapEffect swapEffect = SwapEffect::Copy;
  PresentTarget* target = nullptr;  // where frames are shown (the window's client area)
  bool windowed = true;
  bool enableAutoDepthStencil = false;
  Format autoDepthStencilFormat = Format::Unknown;
  std::uint32_t flags = 0;
  int refreshRate = 0;
  std::uint32_t presentationInterval = 0;
};

struct AdapterConfig {
  std::string description = "Zarvo software device";
  // Memory the adapter draws in; 0: the machine's physical memory, since the software device
  // keeps its surfaces in system memory.
  std::uint64_t memoryBytes = 0;
  DisplayMode desktop{1920, 1080, 60, Format::X8R8G8B8};
  std::vector<DisplayMode> modes;  // full-screen modes, any order; grouped by format on query
  Caps caps;
  // Format checks answer from these lists.
  std::vector<Format> displayFormats{Format::X8R8G8B8, Format::A8R8G8B8, Format::R5G6B5, Format::X1R5G5B5,
                                     Format::A1R5G5B5};
  std::vector<Format> textureFormats;       // filled by DefaultTextureFormats()
  std::vector<Format> renderTargetFormats;  // colour formats the rasteriser draws into
  std::vector<Format> depthFormats{Format::D24S8, Format::D24X8, Format::D16, Format::D16Lockable, Format::D32,
                                   Format::D15S1, Format::D24X4S4};
  // Results the next device creations return instead of creating (tests of the fallbacks).
  std::deque<Result> creationFailures;
};

// The configuration of a machine without a display: a desktop of 1920 x 1080 in X8R8G8B8 and
// the common sizes 640x480, 800x600, 1024x768, 1280x720, 1280x1024, 1366x768, 1600x900 and
// 1920x1080, each in X8R8G8B8 and R5G6B5, at 60 Hz.
AdapterConfig HeadlessAdapterConfig();
std::vector<Format> DefaultTextureFormats();

class Graphics : public Resource {
 public:
  // The graphics system for one configuration; the caller owns the first reference.
  static Graphics* create(AdapterConfig config);

  // ---- Adapter queries (adapter 0 is the only one) ----
  int adapterCount() const { return 1; }
  Result adapterIdentifier(int adapter, AdapterIdentifier& out) const;
  Result adapterDisplayMode(int adapter, DisplayMode& out) const;
  Result deviceCaps(int adapter, DeviceType type, Caps& out) const;
  int adapterModeCount(int adapter, Format format) const;
  Result enumAdapterModes(int adapter, Format format, int index, DisplayMode& out) const;

  // ---- Format checks: Ok or NotAvailable ----
  Result checkDeviceFormat(int adapter, DeviceType type, Format adapterFormat, std::uint32_t usage,
                           ResourceType resource, Format format) const;
  Result checkDepthStencilMatch(int adapter, DeviceType type, Format adapterFormat, Format targetFormat,
                                Format depthFormat) const;

  // ---- Devices ----
  Result createDevice(int adapter, DeviceType type, PresentTarget* target, std::uint32_t behaviour,
                      PresentParams& params, Device** out);

  // ---- Test hooks ----
  AdapterConfig& config() { return config_; }
  // Loses every device made here (as a mode switch by another program would); they report
  // DeviceLost until endLoss(), then DeviceNotReset until they are re-created.
  void loseDevices() {
    lossEpoch_ = epoch_;
    lost_ = true;
  }
  void endLoss() { lost_ = false; }
  // For devices: whether the device made as number `epoch` is lost, and whether the loss goes on.
  bool isLost(std::uint64_t epoch) const { return epoch <= lossEpoch_; }
  bool lossOngoing() const { return lost_; }

 private:
  explicit Graphics(AdapterConfig config) : config_(std::move(config)) {}
  bool hasFormat(const std::vector<Format>& list, Format f) const;

  AdapterConfig config_;
  std::uint64_t epoch_ = 0, lossEpoch_ = 0;  // devices are numbered from 1
  bool lost_ = false;
};

}  // namespace zarvo::platform::gfx
