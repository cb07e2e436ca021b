// Fused span loops for lit, fogged, depth-tested perspective triangles (placeholder).
#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {

void PickFastSpan3d(PrimitiveJob& job) { job.fast = nullptr; }

}  // namespace zarvo::platform::gfx
