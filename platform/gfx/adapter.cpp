// The graphics system: adapter queries, format checks and device creation.
#include "platform/gfx/adapter.h"

#include <algorithm>

#include "platform/gfx/device.h"
#include "platform/gfx/present_target.h"
#include "platform/os/memory.h"

namespace zarvo::platform::gfx {

// The texture formats a Graphics made without its own list accepts; create puts them into the
// config.
std::vector<Format> DefaultTextureFormats() {
  return {Format::A8R8G8B8, Format::X8R8G8B8, Format::A2B10G10R10, Format::G16R16,   Format::R8G8B8,
          Format::R5G6B5,   Format::X1R5G5B5, Format::A1R5G5B5,    Format::A4R4G4B4, Format::A8R3G3B2,
          Format::X4R4G4B4, Format::A8L8,     Format::R3G3B2,      Format::A8,       Format::L8,
          Format::A4L4,     Format::Dxt1,     Format::Dxt2,        Format::Dxt3,     Format::Dxt4,
          Format::Dxt5};
}

// Sixteen modes at 60 Hz: the eight sizes in X8R8G8B8 first, then the same eight in R5G6B5.
AdapterConfig HeadlessAdapterConfig() {
  AdapterConfig config;
  static constexpr int kSizes[][2] = {{640, 480},   {800, 600},  {1024, 768}, {1280, 720},
                                      {1280, 1024}, {1366, 768}, {1600, 900}, {1920, 1080}};
  for (Format f : {Format::X8R8G8B8, Format::R5G6B5}) {
    for (const auto& s : kSizes) config.modes.push_back({s[0], s[1], 60, f});
  }
  return config;
}

// Empty texture or render-target lists are filled before construction, so the format checks below
// never see an empty list unless the caller's config makes one.
Graphics* Graphics::create(AdapterConfig config) {
  if (config.textureFormats.empty()) config.textureFormats = DefaultTextureFormats();
  if (config.renderTargetFormats.empty()) {
    // Every colour format the rasteriser can write (the 32-bit ones take the fast paths).
    config.renderTargetFormats = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5,  Format::X1R5G5B5,
                                  Format::A1R5G5B5, Format::A4R4G4B4, Format::X4R4G4B4, Format::R8G8B8,
                                  Format::A2B10G10R10, Format::A8R3G3B2, Format::R3G3B2};
  }
  return new Graphics(std::move(config));
}

bool Graphics::hasFormat(const std::vector<Format>& list, Format f) const {
  return std::find(list.begin(), list.end(), f) != list.end();
}

Result Graphics::adapterIdentifier(int adapter, AdapterIdentifier& out) const {
  if (adapter != 0) return Result::InvalidCall;
  // A configured memory size of 0 means the machine's total memory is reported instead.
  std::uint64_t memory = config_.memoryBytes != 0 ? config_.memoryBytes : os::CurrentMemoryStatus().totalBytes;
  out = {"zarvo-gfx", config_.description, 0, 0, memory};
  return Result::Ok;
}

Result Graphics::adapterDisplayMode(int adapter, DisplayMode& out) const {
  if (adapter != 0) return Result::InvalidCall;
  out = config_.desktop;
  return Result::Ok;
}

Result Graphics::deviceCaps(int adapter, DeviceType /*type*/, Caps& out) const {
  if (adapter != 0) return Result::InvalidCall;
  out = config_.caps;
  return Result::Ok;
}

int Graphics::adapterModeCount(int adapter, Format format) const {
  if (adapter != 0) return 0;
  return static_cast<int>(std::count_if(config_.modes.begin(), config_.modes.end(),
                                        [format](const DisplayMode& m) { return m.format == format; }));
}

// `index` counts only the modes of the asked format, in list order, because `index--` runs only
// after the format matches. With the headless modes, R5G6B5 at index 2 gives 1024 by 768.
Result Graphics::enumAdapterModes(int adapter, Format format, int index, DisplayMode& out) const {
  if (adapter != 0 || index < 0) return Result::InvalidCall;
  for (const DisplayMode& m : config_.modes) {
    if (m.format == format && index-- == 0) {
      out = m;
      return Result::Ok;
    }
  }
  return Result::InvalidCall;
}

// Depth-stencil use wins over render-target use when both bits are set. A render-target texture
// must also be a texture format, while a plain surface may come from either list.
Result Graphics::checkDeviceFormat(int adapter, DeviceType /*type*/, Format adapterFormat, std::uint32_t use,
                                   ResourceType resource, Format format) const {
  if (adapter != 0) return Result::InvalidCall;
  if (!hasFormat(config_.displayFormats, adapterFormat)) return Result::NotAvailable;
  bool ok;
  if (use & usage::DepthStencil) {
    ok = hasFormat(config_.depthFormats, format) && resource == ResourceType::Surface;
  } else if (use & usage::RenderTarget) {
    ok = hasFormat(config_.renderTargetFormats, format) &&
         (resource == ResourceType::Surface || hasFormat(config_.textureFormats, format));
  } else if (resource == ResourceType::Surface) {
    ok = hasFormat(config_.textureFormats, format) || hasFormat(config_.renderTargetFormats, format);
  } else {
    ok = hasFormat(config_.textureFormats, format);
  }
  return ok ? Result::Ok : Result::NotAvailable;
}

Result Graphics::checkDepthStencilMatch(int adapter, DeviceType /*type*/, Format adapterFormat, Format targetFormat,
                                        Format depthFormat) const {
  if (adapter != 0) return Result::InvalidCall;
  const bool ok = hasFormat(config_.displayFormats, adapterFormat) &&
                  hasFormat(config_.renderTargetFormats, targetFormat) && hasFormat(config_.depthFormats, depthFormat);
  return ok ? Result::Ok : Result::NotAvailable;
}

Result Graphics::createDevice(int adapter, DeviceType type, PresentTarget* target, std::uint32_t behaviour,
                              PresentParams& params, Device** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  if (adapter != 0) return Result::InvalidCall;
  // Each call takes the next queued failure, in order, before the device-lost and parameter
  // checks, so a queued failure is used up even when the parameters are invalid.
  if (!config_.creationFailures.empty()) {
    const Result failure = config_.creationFailures.front();
    config_.creationFailures.pop_front();
    return failure;
  }
  if (lost_) return Result::DeviceLost;
  const std::uint32_t processing =
      behaviour & (create::SoftwareVertexProcessing | create::HardwareVertexProcessing | create::MixedVertexProcessing);
  // `processing & (processing - 1)` clears the lowest set bit, so it is nonzero when two or more
  // processing flags are given, such as software together with hardware.
  if (processing == 0 || (processing & (processing - 1)) != 0) return Result::InvalidCall;  // exactly one
  // The caller's params are filled in place. In windowed mode a back buffer format or size left
  // unset is taken from the desktop format and the target's client area.
  if (!params.target) params.target = target;
  if (params.windowed) {
    if (params.backBufferFormat == Format::Unknown) params.backBufferFormat = config_.desktop.format;
    if (params.target && params.backBufferWidth == 0) params.backBufferWidth = params.target->clientWidth();
    if (params.target && params.backBufferHeight == 0) params.backBufferHeight = params.target->clientHeight();
  }
  // A back buffer count of 0 or 1 passes here; either way it is stored as 1 below.
  if (params.backBufferWidth <= 0 || params.backBufferHeight <= 0 || params.backBufferCount > 1 ||
      !hasFormat(config_.renderTargetFormats, params.backBufferFormat)) {
    return Result::InvalidCall;
  }
  if (params.multiSampleType != 0) return Result::NotAvailable;
  if (params.enableAutoDepthStencil && !hasFormat(config_.depthFormats, params.autoDepthStencilFormat)) {
    return Result::InvalidCall;
  }
  params.backBufferCount = 1;
  Caps caps = config_.caps;
  // A hardware request keeps the configured device type; any other type is reported as asked.
  caps.deviceType = type == DeviceType::Hardware ? config_.caps.deviceType : type;
  auto* device = new Device(this, caps, params, ++epoch_);
  const Result result = device->init();
  // When init fails the device is released and `*out` stays null, as it was set above.
  if (result != Result::Ok) {
    device->release();
    return result;
  }
  *out = device;
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
