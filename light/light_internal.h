// The light module as the core sees it: its entries, and its state for the module's files.
#pragma once

#include <cstdint>

#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"
#include "platform/gfx/device.h"

namespace zarvo::light {

namespace gfx = platform::gfx;

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                        // light 0, the start values, ambient light set, fog off
void Destructor();                         // removes every light
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);         // keeps the record and clears its fogEnabled
void RefreshD3D(int mode);                 // 0: removes every light; 1: starts again (only light 0)

// ---- State ----------------------------------------------------------------------------------------
enum Kind : int { kDirectional = 1, kPoint = 2, kSpot = 3 };

struct LightRecord {
  gfx::Light light;
  int kind = kDirectional;
  bool visible = true;
  float range = 1000.0f;  // kept for point and spot lights
};

struct LightState {
  IdList<LightRecord> lights;
  CoreData* core = nullptr;
  ErrorSlot errors;
  int ambientPercentage = 25;
  int ambientRed = 255, ambientGreen = 255, ambientBlue = 255;
  int fogRed = 0, fogGreen = 0, fogBlue = 0;
  float fogStart = 0.0f, fogEnd = 3000.0f;
};

LightState& State();
gfx::Device* Device();  // null while there is none

// Sets the render states of the ambient light and the fog (scene.cpp).
void ApplyAmbientLight();
void SetFogEnabled(bool on);

}  // namespace zarvo::light
