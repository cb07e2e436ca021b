// Lights, ambient light and fog. Light 0 always exists: a white directional light along
// (0.1, -0.7, 0.2). Lights 1 to 22,000,000 are made by MakeLight as white point lights at the
// origin with range 1000. A light's number is its index on the graphics device.
//
// Beyond eight lights: any number of lights may exist and be shown, but a vertex is lit by the
// eight shown lights with the lowest numbers. A ninth shown light stays in the store and
// LightVisible still says 1, yet it lights nothing until a lower-numbered light is hidden or
// deleted.
//
// Most setters change the device's light at once. SetLightSpecular, SetLightAmbient,
// SetLightFalloff and SetLightAttenuation0/1/2 only store the value: ApplyLight (or any other
// setter that applies) hands it to the device.
//
// Failures: 7301 light number above 22,000,000 or negative (the store-only setters only check
// that the light exists), 7302 light exists, 7303 no such light, 7305 light 0 cannot be made
// or deleted, 7801 no such vector. A failing command changes nothing; queries give 0
// (LightType -1).
#pragma once

#include "core/core_data.h"

namespace zarvo {

// ---- Store ----------------------------------------------------------------------------------
void MakeLight(int id);                     // a white point light at the origin, range 1000, shown
void DeleteLight(int id);                   // switched off on the device and removed
int LightExist(int id);                     // 1 or 0

// ---- Kinds ----------------------------------------------------------------------------------
void SetPointLight(int id, float x, float y, float z);          // shines all round from (x, y, z)
void SetSpotLight(int id, float innerAngle, float outerAngle);  // a cone straight down; whole angles in degrees
void SetDirectionalLight(int id, float x, float y, float z);    // parallel rays along (x, y, z)
void SetLightRange(int id, float range);    // range, and quadratic attenuation 1 / (range / 3)²

// ---- Place and direction --------------------------------------------------------------------
void PositionLight(int id, float x, float y, float z);  // where a point or spot light shines from
void RotateLight(int id, float x, float y, float z);  // direction (0, 0, 1) turned by the angles
void PointLight(int id, float x, float y, float z);   // direction towards the point

// ---- Colour -----------------------------------------------------------------------------------
void ColorLight(int id, Colour colour);               // diffuse from 0xRRGGBB
void ColorLight(int id, int red, int green, int blue);  // diffuse from 0..255 channels

// ---- Stored until applied -----------------------------------------------------------------------
void SetLightSpecular(int id, float alpha, float red, float green, float blue);  // 0..1 each
void SetLightAmbient(int id, float alpha, float red, float green, float blue);   // 0..1 each
void SetLightFalloff(int id, float falloff);          // a spot's fall-off between its cones
void SetLightAttenuation0(int id, float value);       // constant attenuation
void SetLightAttenuation1(int id, float value);       // linear attenuation
void SetLightAttenuation2(int id, float value);       // quadratic attenuation
void ApplyLight(int id);                    // hands the stored light to the device

// ---- Showing ----------------------------------------------------------------------------------
void HideLight(int id);                     // switched off; kept in the store
void ShowLight(int id);                     // switched on again

// ---- Scene lighting -----------------------------------------------------------------------------
void EnableSpecularLighting();              // lights add specular highlights
void DisableSpecularLighting();             // no specular highlights
void EnableNormalization();                 // normals made unit length after transforming
void DisableNormalization();                // normals used as transformed
void SetAmbientLight(int percentage);       // ambient light = percentage of the ambient colour (25 at start)
void ColorAmbientLight(Colour colour);      // ambient colour 0xRRGGBB (white at start)

// ---- Fog ------------------------------------------------------------------------------------
// Linear fog from start to end distance (0 and 3000 at start) in the fog colour (black at start).
void FogOn();
void FogOff();                              // no fog
void FogColor(Colour colour);               // 0xRRGGBB, kept for the next FogOn too
void FogColor(int red, int green, int blue);  // 0..255 each, kept as well
void FogDistance(int end);                  // fog all the way from the camera to end
void FogDistance(int start, int end);       // fog from start, thickest at end

// ---- Queries ----------------------------------------------------------------------------------
int LightType(int id);                      // 1 directional, 2 point, 3 spot; -1 on an error
float LightPositionX(int id);               // where it shines from
float LightPositionY(int id);               // where it shines from
float LightPositionZ(int id);               // where it shines from
float LightDirectionX(int id);              // where it shines to
float LightDirectionY(int id);              // where it shines to
float LightDirectionZ(int id);              // where it shines to
float LightRange(int id);                   // how far it reaches
int LightVisible(int id);                   // 1 when shown

// ---- Vectors --------------------------------------------------------------------------------
void PositionLightToVector(int id, int vector);      // position from a three-component vector
void RotateLightToVector(int id, int vector);        // direction from the vector's angles, as RotateLight
void SetVectorToLightPosition(int vector, int id);  // the light's position into a vector
void SetVectorToLightDirection(int vector, int id);  // the light's direction into a vector

}  // namespace zarvo
