// Until the camera and light modules are built, a program shows its 3D objects through these:
// one view set straight on the graphics device and drawn by every frame step, and one
// directional light. The camera and light commands replace them.
#pragma once

namespace zarvo {

// Looks from the eye at the point with a vertical field of view (degrees) and depth range, and
// has every frame step clear to the backdrop (0xRRGGBB) and draw the objects. Does nothing
// while a camera module is present.
void SetFallbackView(float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ, float fieldOfView,
                     float nearZ, float farZ, unsigned backdrop);
// A white directional light along (x, y, z) and the ambient light colour (0xRRGGBB).
void SetFallbackLight(float x, float y, float z, unsigned ambient);

}  // namespace zarvo
