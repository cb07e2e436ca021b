// The 3D object module as the core and the other engine modules see it: the module entries,
// the frame step's drawing entries, and what tests read of the records.
#pragma once

#include <cstdint>
#include <vector>

#include "core/core_data.h"

namespace zarvo::basic3d {

struct ObjectRecord;
struct MeshRecord;

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();  // empty stores and draw manager; fills the object service table
void Destructor();   // deletes every object (no callbacks) and releases the buffers
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);
void RefreshD3D(int mode);  // 0: as the destructor; 1: as the constructor, the record kept

// ---- Frame step entries (per camera, in this order) -----------------------------------------------
void StencilStart();       // shadows: the stencil starts clear
void DrawMain();           // preparation (camera, texture order, culling), then the solid pass
void DrawTransparent();    // blended objects, farthest first
void StencilEnd();         // shadows: marked pixels darkened
void DrawOverlays();       // locked objects, then objects drawn over a cleared depth buffer
void RememberPlacement();  // once per frame, after every camera

// ---- For tests ------------------------------------------------------------------------------------
const ObjectRecord* FindObjectRecord(int id);
// Stores a standalone mesh under `id` (the mesh commands of the limb module do this).
void StoreMesh(int id, const MeshRecord& mesh);
// Stencil shadows and reflections are switched on by their commands; tests set the mode here.
void SetStencilMode(int mode);
// Objects passed to the device in the last pass drawn, in order.
const std::vector<int>& LastDrawOrder();

}  // namespace zarvo::basic3d
