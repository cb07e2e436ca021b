// The text module's state and entries.
#include <new>

#include "core/errors.h"
#include "text/state_internal.h"
#include "text/text_internal.h"

namespace zarvo::text {
namespace {

// Size of the positional block; the trailing () in Constructor's new zero-fills all 288 bytes.
constexpr std::size_t kPositionalBytes = 288;

}  // namespace

TextState& State() {
  static TextState state;
  return state;
}

void Constructor() {
  TextState& st = State();
  // The error slot is saved and put back, so a handler attached before the constructor outlives
  // the reset.
  const ErrorSlot errors = st.errors;
  st = TextState{};
  st.errors = errors;
  // With nothrow new a failed allocation leaves positional null, which the next line reports.
  st.positional.reset(new (std::nothrow) std::uint8_t[kPositionalBytes]());
  if (st.positional == nullptr) ShowRuntimeError("Unable to allocate memory for positional data in text library");
}

void Destructor() {
  // Resets everything but the error slot, as Constructor does, but makes no positional block.
  const ErrorSlot errors = State().errors;
  State() = TextState{};
  State().errors = errors;
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

void PassCoreData(CoreData* core) {
  State().core = core;
  Rebuild();
}

// A reset keeps the settings: the font and glyphs are made again as they were.
void RefreshD3D(int mode) {
  TextState& st = State();
  // Any mode other than 0 or 1 is ignored, and mode 1 before PassCoreData only clears the flag.
  if (mode == 0) {
    st.deviceReleased = true;
    ReleaseDeviceResources();
  } else if (mode == 1) {
    st.deviceReleased = false;
    if (st.core != nullptr) Rebuild();
  }
}

int GlyphBuildCount() { return State().builds; }
int GlyphTextureSize() { return State().resources.texture ? State().resources.textureSize : 0; }

}  // namespace zarvo::text
