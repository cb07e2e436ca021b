// Particle emitters: numbered fountains that throw particles under gravity and draw each as a
// short trail of point sprites, and weather boxes of falling snow or rising fire flakes. Every
// camera draws them; they move once a frame.
#pragma once

namespace zarvo {

// ---- Making and deleting ---------------------------------------------------------------------------
void MakeParticles(int id, int image, int frequency, float radius);  // a fountain; image 0: untextured
void MakeSnowParticles(int id, int image, int count, float x, float y, float z, float width, float height,
                       float depth);  // a box of count flakes falling from its top
void MakeFireParticles(int id, int image, int count, float x, float y, float z, float width, float height,
                       float depth);  // a box of count flakes rising from its bottom
void DeleteParticles(int id);         // frees the emitter and its particles

// ---- Fountain settings -------------------------------------------------------------------------------
void SetParticleSpeed(int id, float step);            // time step per frame (0.005)
void SetParticleEmissions(int id, int count);         // particles per frame (weather: per second)
void SetParticleVelocity(int id, float velocity);     // vertical launch speed (4)
void SetParticleGravity(int id, float gravity);       // pull downwards (5)
void SetParticleLife(int id, float life);             // new particles start at fade life / 100
void SetParticleFloor(int id, int flag);              // 1: particles burst into sparks at y = 0
void SetParticleChaos(int id, float chaos);           // random jitter, chaos / 1000 per axis
void SetParticleColor(int id, int red, int green, int blue);         // 0..255
void SetParticleColorPercent(int id, int red, int green, int blue);  // 0..100
void SetParticleTime(int id, float time);             // the emitter's clock

// ---- Placement --------------------------------------------------------------------------------------
void PositionParticles(int id, float x, float y, float z);  // moves the emitter
void RotateParticles(int id, float x, float y, float z);              // degrees
void PositionParticleEmissions(int id, float x, float y, float z);   // the fountain's mouth, in world units
void PositionParticlesToVector(int id, int vector);  // position from a 3D vector
void RotateParticlesToVector(int id, int vector);  // angles from a 3D vector, in degrees
void SetVectorToParticlesPosition(int vector, int id);  // the emitter's position into a 3D vector
void SetVectorToParticlesRotation(int vector, int id);  // the emitter's angles into a 3D vector

// ---- Visibility and blending --------------------------------------------------------------------
void HideParticles(int id);  // not drawn; it still moves
void ShowParticles(int id);  // drawn again
void GhostParticlesOn(int id, int mode);                // blend mode -1..5
void GhostParticlesOn(int id, int mode, int percent);   // see-through by percent 0..100 instead
void GhostParticlesOff(int id);                         // opaque

// ---- Queries -----------------------------------------------------------------------------------------
int ParticlesExist(int id);  // 1 or 0
float ParticlesPositionX(int id);  // position
float ParticlesPositionY(int id);  // position
float ParticlesPositionZ(int id);  // position
float ParticlesAngleX(int id);  // angles, in degrees
float ParticlesAngleY(int id);  // angles, in degrees
float ParticlesAngleZ(int id);  // angles, in degrees

}  // namespace zarvo
