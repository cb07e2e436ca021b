// The graphics adapter: creating the graphics system from what the window backend knows of
// the screen, the adapter table with its repeat-free mode list, and the queries and checklists
// that publish it.
#include <algorithm>
#include <cstdio>
#include <new>
#include <tuple>

#include "core/core.h"
#include "core/result_string.h"
#include "display/device_internal.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/state_internal.h"
#include "vectors/vectors_internal.h"

namespace zarvo::display {
namespace {

namespace pw = platform::window;
using gfx::Format;

// A function-local static, so it exists before first use; UseAdapterConfig sets it, and while it
// holds a value ConfigFromWindow returns that configuration unchanged without asking the window
// backend.
std::optional<gfx::AdapterConfig>& ConfigOverride() {
  static std::optional<gfx::AdapterConfig> config;
  return config;
}

// Formats whose display modes are read, in this order.
constexpr Format kEnumerated[] = {Format::X8R8G8B8, Format::A8R8G8B8, Format::X1R5G5B5,
                                  Format::A1R5G5B5, Format::R5G6B5,   Format::A2R10G10B10};

// Adapter names are cut to kNameCapacity - 1 = 255 characters when FindHardWareInfo copies them.
constexpr std::size_t kNameCapacity = 256;

// Only 16 gives R5G6B5; any other depth, 24 or 0 included, gives X8R8G8B8.
Format DesktopFormat(int bits) { return bits == 16 ? Format::R5G6B5 : Format::X8R8G8B8; }

// The adapter the graphics system describes: a screen's own modes (sizes a headless run has no
// screen for: the usual ones) and always the desktop's size, each offered in 32 and 16 bits,
// since the software device draws either and converts when it presents. Modes are listed
// smallest first, so a size without a mode of its own is set up in the smallest that holds it.
gfx::AdapterConfig ConfigFromWindow() {
  if (ConfigOverride()) return *ConfigOverride();
  const pw::Size desktop = pw::DesktopSize();
  std::vector<pw::DisplayMode> screen = pw::DisplayModes();
  gfx::AdapterConfig config = gfx::HeadlessAdapterConfig();
  // The headless defaults are dropped only when the screen reports modes of its own; with no
  // screen they stay as the mode list.
  if (!screen.empty()) config.modes.clear();
  config.desktop = {desktop.width, desktop.height, 60, DesktopFormat(pw::DesktopBitsPerPixel())};
  // The desktop size is appended to the screen's list, so it is always offered even when the
  // screen does not report it.
  screen.push_back({desktop.width, desktop.height, 60, 32});
  for (Format f : {Format::X8R8G8B8, Format::R5G6B5}) {
    for (const pw::DisplayMode& m : screen) {
      // The check ignores the refresh rate: a screen offering 1024x768 at 60 and at 75 gives one
      // entry per format, the first one met.
      const bool listed = std::any_of(config.modes.begin(), config.modes.end(), [&](const gfx::DisplayMode& d) {
        return d.width == m.width && d.height == m.height && d.format == f;
      });
      if (!listed) config.modes.push_back({m.width, m.height, m.refreshRate, f});
    }
  }
  // The sort keys leave out the format, and stable_sort keeps the X8R8G8B8 entry, added first,
  // ahead of the R5G6B5 entry of the same size and rate.
  std::stable_sort(config.modes.begin(), config.modes.end(), [](const gfx::DisplayMode& a, const gfx::DisplayMode& b) {
    return std::tie(a.width, a.height, a.refreshRate) < std::tie(b.width, b.height, b.refreshRate);
  });
  return config;
}

// The adapter's modes in the enumerated formats; of a run of modes with the same size and bits
// (refresh rates, say) only the first is kept.
void ReadModes(const gfx::Graphics& graphics, int adapter, AdapterRecord& record) {
  DisplayState& s = State();
  int total = 0;
  // total counts every mode in every enumerated format before any repeat is dropped; it caps n in
  // the loop below.
  for (Format f : kEnumerated) total += graphics.adapterModeCount(adapter, f);
  try {
    record.modes.assign(static_cast<std::size_t>(total) + 1, gfx::DisplayMode{});
  } catch (const std::bad_alloc&) {
    // On allocation failure the record keeps its earlier mode list and modeCount.
    ShowRuntimeError("Failed to allocate dispay list");
    return;
  }
  int n = 0;
  Format previousFormat = Format::Unknown;
  for (Format f : kEnumerated) {
    // The format being read is left in the shared state; after the loop it is the last one,
    // A2R10G10B10, which GetModeCountOfFormat then queries.
    s.enumerating = f;
    // The last size is reset for each format, but previousFormat is not, so the first mode of a
    // format is compared by bits with the previous format's last mode.
    int previousWidth = 0, previousHeight = 0;
    const int count = graphics.adapterModeCount(adapter, f);
    for (int i = 0; i < count && n < total; ++i) {
      gfx::DisplayMode& slot = record.modes[static_cast<std::size_t>(n)];
      if (graphics.enumAdapterModes(adapter, f, i, slot) != gfx::Result::Ok) {
        ShowRuntimeError("Failed to enumerate adapter display modes");
      }
      // n advances only when the mode differs from the one just read, so the next mode overwrites
      // a repeat: 1024x768 at 60 then at 75 keeps only the 60 entry.
      if (slot.width != previousWidth || slot.height != previousHeight ||
          FormatBits(static_cast<std::uint32_t>(slot.format)) != FormatBits(static_cast<std::uint32_t>(previousFormat))) {
        ++n;
      }
      previousWidth = slot.width;
      previousHeight = slot.height;
      previousFormat = slot.format;
    }
  }
  // Only the first modeCount entries of record.modes are valid; FirstAdapterModes copies just
  // those.
  record.modeCount = n;
}

// Each failing query shows its error, and reading still goes on to the next step and the next
// adapter.
void FindHardWareInfo() {
  DisplayState& s = State();
  if (!s.graphics) {
    ShowRuntimeError("Invalid D3D device for FindHardWareInfo");
    return;
  }
  const gfx::Graphics& g = *s.graphics.get();
  for (int a = 0; a < static_cast<int>(s.adapters.size()); ++a) {
    AdapterRecord& record = s.adapters[static_cast<std::size_t>(a)];
    if (g.adapterDisplayMode(a, record.desktop) != gfx::Result::Ok) ShowRuntimeError("Failed to get adapter display mode");
    if (g.deviceCaps(a, gfx::DeviceType::Hardware, record.caps) != gfx::Result::Ok) {
      ShowRuntimeError("Failed to get device caps");
    }
    if (g.adapterIdentifier(a, record.identifier) != gfx::Result::Ok) {
      ShowRuntimeError("Failed to get adapter identifier");
    }
    // The name is a copy of the identifier's description, cut to the capacity.
    record.name = record.identifier.description.substr(0, kNameCapacity - 1);
    ReadModes(g, a, record);
  }
}

// Null when the adapter list is empty, and the queries built on it then report nothing.
const AdapterRecord* FirstAdapter() {
  const DisplayState& s = State();
  return s.adapters.empty() ? nullptr : &s.adapters.front();
}

// The valid modes of the first adapter.
std::vector<gfx::DisplayMode> FirstAdapterModes() {
  const AdapterRecord* a = FirstAdapter();
  if (a == nullptr) return {};
  return {a->modes.begin(), a->modes.begin() + a->modeCount};
}

// R8G8B8 counts as 32 bits here, though FormatBits gives it 24; formats outside the two families
// never match.
bool ModeBits(Format format, int depth) {
  switch (format) {
    case Format::R5G6B5: case Format::X1R5G5B5: case Format::A1R5G5B5: return depth == 16;
    case Format::X8R8G8B8: case Format::A8R8G8B8: case Format::R8G8B8: return depth == 32;
    default: return false;
  }
}

// Installed as the vectors module's viewport hook; false when there is no device or no viewport to
// fill.
bool ViewportOfDevice(platform::gfxutil::Viewport* viewport) {
  gfx::Device* device = State().device.get();
  if (device == nullptr || viewport == nullptr) return false;
  const gfx::Viewport v = device->viewport();
  *viewport = {v.x, v.y, v.width, v.height, v.minZ, v.maxZ};
  return true;
}

}  // namespace

// The codes follow the mapping documented in display_internal.h; any code not listed gives 0.
int FormatBits(std::uint32_t format) {
  switch (format) {
    case 20: return 24;
    case 21: case 22: case 31: case 34: return 32;
    case 23: case 24: case 25: case 26: case 29: case 30: case 51: return 16;
    case 27: case 28: case 40: case 41: case 50: case 52: return 8;
    default: return 0;
  }
}

// Takes effect at the next CreateDirect3D; nullopt returns to the window backend's configuration.
void UseAdapterConfig(std::optional<gfx::AdapterConfig> config) { ConfigOverride() = std::move(config); }

std::vector<ModeInfo> AdapterModes() {
  std::vector<ModeInfo> modes;
  for (const gfx::DisplayMode& m : FirstAdapterModes()) {
    modes.push_back({m.width, m.height, static_cast<std::uint32_t>(m.format)});
  }
  return modes;
}

// Bytes from the first adapter's identifier as FindHardWareInfo read it.
std::uint64_t FirstAdapterMemory() {
  const AdapterRecord* a = FirstAdapter();
  return a != nullptr ? a->identifier.memoryBytes : 0;
}

bool CreateDirect3D() {
  // Releases an earlier device and graphics system first, so bringing the engine up again starts
  // from nothing.
  Destructor();  // whatever an earlier run of the engine left
  DisplayState& s = State();
  s.windowed = 1;
  // adopt takes over the reference create returns, so the state owns the graphics system.
  s.graphics = gfx::Ref<gfx::Graphics>::adopt(gfx::Graphics::create(ConfigFromWindow()));
  if (!s.graphics) {
    ShowRuntimeError("Unable to create Direct3D interface");
    return false;
  }
  try {
    // The adapter records must exist before FindHardWareInfo fills them by index.
    s.adapters.assign(static_cast<std::size_t>(s.graphics->adapterCount()), AdapterRecord{});
  } catch (const std::bad_alloc&) {
    ShowRuntimeError("Failed to allocate memory for adapter information");
  }
  s.window = pw::MainWindow();
  // 255 is the neutral gamma value for every channel.
  std::fill(std::begin(s.gamma), std::end(s.gamma), 255);
  FindHardWareInfo();
  s.adapterName = FirstAdapter() != nullptr ? FirstAdapter()->name : std::string();
  s.windowStyle = style::OverlappedWindow;
  s.show = ShowCommand::ShowDefault;
  s.graphics->adapterDisplayMode(0, s.desktop);
  pw::InhibitScreenSaver();
  vectors::SetViewportHook(ViewportOfDevice);
  // Arms the exit capture only once, and only when ZARVO_CAPTURE is set and not empty.
  ArmCaptureAtExit();
  return true;
}

}  // namespace zarvo::display

namespace zarvo {

using display::State;
using display::FormatBits;

// 0 before CreateDirect3D or after it failed.
int GetAdapterCount() { return State().graphics ? State().graphics->adapterCount() : 0; }

char* GetCardName(char* previous) { return MakeResultString(previous, State().adapterName); }

int CheckDisplayMode(int width, int height, int depth) {
  // Any depth other than 16 or 32 gives 0 without searching; CheckDisplayMode(800, 600, 16) finds
  // only a surviving 800x600 entry in a 16-bit format.
  if (depth != 16 && depth != 32) return 0;
  for (const auto& m : display::FirstAdapterModes()) {
    if (m.width == width && m.height == height && display::ModeBits(m.format, depth)) return 1;
  }
  return 0;
}

void GetDisplayModeText(int index, char* buffer, int bufferSize) {
  if (buffer == nullptr || bufferSize <= 0) return;
  // The buffer is emptied first, so an index outside the list leaves "".
  buffer[0] = 0;
  const auto modes = display::FirstAdapterModes();
  if (index < 0 || index >= static_cast<int>(modes.size())) return;
  const auto& m = modes[static_cast<std::size_t>(index)];
  const auto code = static_cast<std::uint32_t>(m.format);
  // Codes 20 to 22 print depth 32 and every other code prints 16; snprintf cuts the text to
  // bufferSize and terminates it.
  std::snprintf(buffer, static_cast<std::size_t>(bufferSize), "%ld x %ld x %ld", static_cast<long>(m.width),
                static_cast<long>(m.height), code >= 20 && code <= 22 ? 32L : 16L);
}

int GetModeCountOfFormat() {
  const auto& s = State();
  // Asks the graphics system again for adapter 0, so the count includes the repeats ReadModes
  // dropped.
  return s.graphics ? s.graphics->adapterModeCount(0, s.enumerating) : 0;
}

void PerformChecklistForDisplayModes() {
  CoreData& core = *GetCoreData();
  // Of the entries with the same size and bits only the last one stays.
  struct Entry {
    int width, height, bits;
  };
  std::vector<Entry> list;
  for (const auto& m : display::FirstAdapterModes()) {
    list.push_back({m.width, m.height, FormatBits(static_cast<std::uint32_t>(m.format))});
  }
  // For three equal entries, the first is cleared by the second and the second by the third; the
  // third then finds only cleared entries and stays.
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = 0; j < list.size(); ++j) {
      if (i != j && list[i].width == list[j].width && list[i].height == list[j].height && list[i].bits == list[j].bits) {
        list[i].width = list[i].height = 0;
      }
    }
  }
  // Cleared entries go, and so do those of 15 bits or fewer, the 8-bit formats and unknown formats
  // among them.
  std::erase_if(list, [](const Entry& e) { return (e.width == 0 && e.height == 0) || e.bits <= 15; });

  core.checklistHasValues = 1;
  core.checklistHasStrings = 1;
  int written = 0;
  for (const Entry& e : list) {
    // A failed entry ends the list; the count is what was written up to there.
    if (!EnsureChecklistEntry(written, 32)) break;
    ChecklistEntry& entry = core.checklist[written];
    entry.values[0] = e.width;
    entry.values[1] = e.height;
    entry.values[2] = e.bits;
    // The text is limited to 33 bytes, terminator included.
    std::snprintf(entry.string, 33, "%dx%dx%d", e.width, e.height, e.bits);
    ++written;
  }
  core.checklistCount = written;
  core.checklistReady = written > 0 ? 1 : 0;
}

void PerformChecklistForGraphicsCards() {
  CoreData& core = *GetCoreData();
  const auto& adapters = State().adapters;
  core.checklistHasValues = 0;
  core.checklistHasStrings = 1;
  int longest = 0;
  // longest is the longest name plus one, so each entry holds its whole name.
  for (const auto& a : adapters) longest = std::max(longest, static_cast<int>(a.name.size()) + 1);
  int written = 0;
  for (const auto& a : adapters) {
    if (!EnsureChecklistEntry(written, longest)) break;
    std::snprintf(core.checklist[written].string, static_cast<std::size_t>(longest) + 1, "%s", a.name.c_str());
    ++written;
  }
  core.checklistCount = written;
  // The checklist is marked ready only when at least one name was written.
  core.checklistReady = written > 0 ? 1 : 0;
}

// 1 only when a device exists and its caps report a hardware device type.
int IsHardwareDevice() {
  const auto& device = State().device;
  return device && device->caps().deviceType == platform::gfx::DeviceType::Hardware ? 1 : 0;
}

}  // namespace zarvo
