// The 3D maths the engine's 3D modules and the graphics device compute with: vectors, 4x4
// matrices, planes, quaternions, viewport projection and ray-triangle tests. Conventions are
// in maths_types.h.
#pragma once

#include "platform/gfxutil/intersect.h"
#include "platform/gfxutil/maths_types.h"
#include "platform/gfxutil/matrix.h"
#include "platform/gfxutil/plane.h"
#include "platform/gfxutil/quaternion.h"
#include "platform/gfxutil/vector.h"
