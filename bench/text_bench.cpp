// The text module drawing a 50-character string on a 640 x 480 software device: glyph quads
// from the fixed font's texture (one draw call), in ink from the vertex colour and in ink baked
// into the glyphs; and a rebuild of the glyph texture.
#include <benchmark/benchmark.h>

#include "core/core.h"
#include "core/modules.h"
#include "display/device_internal.h"
#include "platform/gfx/device.h"
#include "platform/gfx/memory_target.h"
#include "text/text.h"

namespace {

using namespace zarvo;
namespace gfx = platform::gfx;

constexpr const char* kFiftyCharacters = "Greetings Human! The quick brown fox jumps over it";

// An engine with the text module on a headless device, as OpenDisplay leaves it.
class TextEngine {
 public:
  TextEngine() : target_(640, 480) {
    InitCoreData();
    graphics_ = gfx::Graphics::create(gfx::HeadlessAdapterConfig());
    gfx::PresentParams params;
    params.backBufferFormat = gfx::Format::X8R8G8B8;
    params.flags = gfx::presentflag::LockableBackBuffer;
    graphics_->createDevice(0, gfx::DeviceType::Hardware, &target_, gfx::create::HardwareVertexProcessing, params,
                            &device_);
    display::SetCurrentDevice(graphics_, device_);
    gfx::Surface* back = nullptr;
    device_->getBackBuffer(0, &back);
    back->release();  // the device keeps its own reference
    CoreData& core = *GetCoreData();
    core.renderSurface = back;
    core::ConstructEarlyGroup();
    SetTextFontWithCharacterSet("Fixedsys", 0);
    core.inkColour = 0xFF000000;
    core.paperColour = 0;
    device_->clear(0, nullptr, gfx::clear::Target, 0xFFC0C0C0, 0, 0);
  }
  ~TextEngine() {
    core::DestructModules();
    display::SetCurrentDevice(nullptr, nullptr);
    device_->release();
    graphics_->release();
    InitCoreData();
  }

 private:
  gfx::MemoryTarget target_;
  gfx::Graphics* graphics_ = nullptr;
  gfx::Device* device_ = nullptr;
};

void TextOfFifty(benchmark::State& state, Colour paper) {
  TextEngine engine;
  GetCoreData()->paperColour = paper;
  Text(20, 200, kFiftyCharacters);  // builds the glyphs for the colours
  for (auto _ : state) Text(20, 200, kFiftyCharacters);
  state.SetItemsProcessed(state.iterations() * 50);
}

void BM_Text50Characters(benchmark::State& state) { TextOfFifty(state, 0); }
BENCHMARK(BM_Text50Characters)->Unit(benchmark::kMicrosecond);

void BM_Text50CharactersBakedInk(benchmark::State& state) { TextOfFifty(state, 0xFF0000FF); }
BENCHMARK(BM_Text50CharactersBakedInk)->Unit(benchmark::kMicrosecond);

void BM_RebuildFixedsysGlyphTexture(benchmark::State& state) {
  TextEngine engine;
  for (auto _ : state) RebuildFontTexture();
}
BENCHMARK(BM_RebuildFixedsysGlyphTexture)->Unit(benchmark::kMicrosecond);

}  // namespace
