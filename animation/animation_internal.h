// The animation module as the core sees it: the module entries and the frame step's video entry.
#pragma once

#include <cstdint>

#include "core/core_data.h"

namespace zarvo::animation {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                        // every slot empty
void Destructor();                         // empties every slot
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);
// Once per frame: moves each playing slot's clock on (by its sound when it has one), ends or
// restarts slots that have played out, and writes due pictures into target images.
void Update();
void RefreshD3D(int mode);                 // 0: releases the on-screen textures; 1: they are made again when drawn

// ---- The frame step -------------------------------------------------------------------------------
// Draws the slots playing on screen over the finished frame (each uploads at most one picture).
void DrawOverFrame();

}  // namespace zarvo::animation
