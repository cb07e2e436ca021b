// Irrlicht's software renderer ("Burning's Video"), the peer the 3D benchmarks run beside ours.
// Files that use Irrlicht are named irrlicht_*.cpp: they compile as C++17, since its headers
// are not valid C++20. Its driver draws into an X window, so it needs a display: `./build.sh bench` runs the
// benchmarks under Xvfb when none is set. Our own cases stay headless either way.
#pragma once

#include <string>

namespace irr {
class IrrlichtDevice;
}

namespace zarvo::bench {

// Opens a width x height window with the Burning's Video driver and its logging off. Null when
// there is no display or the device cannot be made; `why` then says which.
irr::IrrlichtDevice* OpenIrrlichtBurning(int width, int height, std::string* why);

}  // namespace zarvo::bench
