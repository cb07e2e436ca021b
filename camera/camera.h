// Cameras: numbered eyes on the 3D scene. Camera 0 always exists and shows the whole display;
// cameras 1 to 22,000,000 are made by MakeCamera, each with its own position, orientation,
// projection, viewport, backdrop, optional target image and optional clip or mirror plane.
// Every frame the scene is drawn once per camera, in ascending number order.
//
// Forms: every command takes the camera number first. Setters also come without it and then
// act on the current camera (SetCurrentCamera); queries, SetCameraRotationXYZ/ZYX and the
// SetVectorToCamera* commands without it read or change camera 0.
//
// Angles are degrees. A camera is oriented either by its three angles (Euler rotation, order
// X, Y, Z unless SetCameraRotationZYX) or, after a turn, pitch or roll command, by a free
// rotation; the angles are then recomputed from the free rotation in the camera's order so that
// RotateCamera with CameraAngleX/Y/Z reproduces the view exactly. From rest, TurnCameraLeft(10)
// looks along (-sin 10°, 0, cos 10°) and CameraAngleY reads -10 (not wrapped).
//
// Target images (SetCameraToImage): kinds 0 and 2 render straight into the image's texture,
// kind 1 into a texture of the camera's own that is copied into the image at the start of the
// next frame. When a target image goes away (DeleteImage, a load or make over its number,
// another camera's SetCameraToImage on it, a device reset) the camera renders to the screen
// again and SetCameraToImage works on it anew.
//
// Failures: 7201 camera number above 22,000,000 or negative, 7202 camera exists, 7203 no such
// camera, 7205 camera 0 cannot be made or deleted, 7801 no such vector, 501 image number out
// of range, 116 from the reserved commands. A failing command changes nothing; queries give 0.
#pragma once

#include "core/core_data.h"

namespace zarvo {

// ---- Store ----------------------------------------------------------------------------------
void MakeCamera(int id);                    // a new camera with backdrop on (0xFF008000)
void DeleteCamera(int id);                  // lets go of its target and removes it
void SetCurrentCamera(int id);              // the camera the id-less setters act on
int CameraExist(int id);                    // 1 or 0

// ---- Place and orientation ------------------------------------------------------------------
void PositionCamera(int id, float x, float y, float z);  // place the camera at (x, y, z)
void PositionCamera(float x, float y, float z);  // on the current camera
void RotateCamera(int id, float x, float y, float z);   // the three angles; free rotation off
void RotateCamera(float x, float y, float z);  // on the current camera
void XRotateCamera(int id, float angle);    // set the angle about x
void XRotateCamera(float angle);            // on the current camera
void YRotateCamera(int id, float angle);    // set the angle about y
void YRotateCamera(float angle);            // on the current camera
void ZRotateCamera(int id, float angle);    // set the angle about z
void ZRotateCamera(float angle);            // on the current camera
void PointCamera(int id, float x, float y, float z);    // angles that look at the point
void PointCamera(float x, float y, float z);  // on the current camera
void SetCameraRotationXYZ(int id);          // Euler order X, then Y, then Z (the default)
void SetCameraRotationXYZ();                // on camera 0
void SetCameraRotationZYX(int id);          // Euler order Z, then Y, then X
void SetCameraRotationZYX();                // on camera 0
void SetCameraToObjectOrientation(int id, int object);  // copy a 3D object's orientation
void SetCameraToObjectOrientation(int object);  // on the current camera

// ---- Movement -------------------------------------------------------------------------------
void MoveCamera(int id, float distance);    // along the look direction
void MoveCamera(float distance);            // on the current camera
void MoveCameraLeft(int id, float distance);  // along the camera's left direction
void MoveCameraLeft(float distance);        // on the current camera
void MoveCameraRight(int id, float distance);  // along the camera's right direction
void MoveCameraRight(float distance);       // on the current camera
void MoveCameraUp(int id, float distance);  // along the camera's up direction
void MoveCameraUp(float distance);          // on the current camera
void MoveCameraDown(int id, float distance);  // along the camera's down direction
void MoveCameraDown(float distance);        // on the current camera
// Up and down arrows move by `move` along the look direction, left and right turn by `turn`
// degrees about y; the camera is left level (angles x and z 0, free rotation off).
void ControlCameraWithArrowKeys(int id, float move, float turn);
void ControlCameraWithArrowKeys(float move, float turn);  // on the current camera
// Moves a step towards the point `distance` behind and `height` above (x, y, z) as seen along
// heading `angle`, and turns towards (x, y, z); each step covers 1/smoothing of the way
// (smoothing below 1 counts as 1). Free rotation off.
void FollowCamera(int id, float x, float y, float z, float angle, float distance, float height, float smoothing);
// On the current camera.
void FollowCamera(float x, float y, float z, float angle, float distance, float height, float smoothing);

// ---- Free rotation ----------------------------------------------------------------------------
void TurnCameraLeft(int id, float angle);   // about the camera's own up axis
void TurnCameraLeft(float angle);           // on the current camera
void TurnCameraRight(int id, float angle);  // about the camera's own up axis
void TurnCameraRight(float angle);          // on the current camera
void PitchCameraUp(int id, float angle);    // about the camera's own right axis
void PitchCameraUp(float angle);            // on the current camera
void PitchCameraDown(int id, float angle);  // about the camera's own right axis
void PitchCameraDown(float angle);          // on the current camera
void RollCameraLeft(int id, float angle);   // about the camera's own look axis
void RollCameraLeft(float angle);           // on the current camera
void RollCameraRight(int id, float angle);  // about the camera's own look axis
void RollCameraRight(float angle);          // on the current camera

// ---- Projection -----------------------------------------------------------------------------
void SetCameraRange(int id, float nearZ, float farZ);  // near and far clipping distances
void SetCameraRange(float nearZ, float farZ);  // on the current camera
void SetCameraFOV(int id, float degrees);   // vertical field of view
void SetCameraFOV(float degrees);           // on the current camera
void SetCameraAspect(int id, float aspect); // width / height; 0 goes back to the viewport's
void SetCameraAspect(float aspect);         // on the current camera

// ---- Viewport, backdrop and clearing --------------------------------------------------------
// The part of the screen (or target image) the camera draws into, right and bottom excluded;
// cut to the surface when drawn. A rectangle given backwards is empty and draws nothing.
void SetCameraView(int id, int left, int top, int right, int bottom);
void SetCameraView(int left, int top, int right, int bottom);  // on the current camera
void ClearCameraView(int id);               // clears its viewport now to the backdrop colour
void ClearCameraView();                     // on the current camera
void ShowBackdrop(int id);                  // clear the viewport to the backdrop colour each frame
void ShowBackdrop();                        // on the current camera
void HideBackdrop(int id);                  // leave the viewport as it is each frame
void HideBackdrop();                        // on the current camera
void SetBackdropColor(int id, Colour colour);  // camera 0's also becomes the core's backdrop colour
void SetBackdropColor(Colour colour);          // on the current camera
void ColorBackdrop(Colour colour);             // on camera 0

// ---- Clip and mirror planes ---------------------------------------------------------------------
// mode 0: none; 1: the scene on the normal's side of the plane through the point is drawn;
// 2: as 1, and the view is mirrored in the plane (a camera for reflections).
void SetCameraClip(int id, int mode, float x, float y, float z, float nx, float ny, float nz);
void SetCameraClip(int mode, float x, float y, float z, float nx, float ny, float nz);  // on the current camera

// ---- Target images --------------------------------------------------------------------------
// Renders into image `image` (made, or made again, at width x height) instead of the screen.
// kind 0: a render-target image in the screen's format; 1: an ordinary A8R8G8B8-style image
// refreshed by a copy each frame (one frame behind); 2: a render-target image in A8R8G8B8.
// Nothing happens while the camera has a target.
void SetCameraToImage(int id, int image, int width, int height, int kind = 0);

// ---- Vectors --------------------------------------------------------------------------------
void PositionCameraToVector(int id, int vector);  // position from a three-component vector
void PositionCameraToVector(int vector);    // on the current camera
void RotateCameraToVector(int id, int vector);    // angles from a three-component vector
void RotateCameraToVector(int vector);      // on the current camera
void SetVectorToCameraPosition(int vector, int id);  // the camera's position into a vector
void SetVectorToCameraPosition(int vector);       // camera 0
void SetVectorToCameraRotation(int vector, int id);  // the camera's angles into a vector
void SetVectorToCameraRotation(int vector);       // camera 0

// ---- Queries (id-less forms read camera 0) ------------------------------------------------------
float CameraPositionX(int id);              // position x
float CameraPositionX();                    // of camera 0
float CameraPositionY(int id);              // position y
float CameraPositionY();                    // of camera 0
float CameraPositionZ(int id);              // position z
float CameraPositionZ();                    // of camera 0
float CameraAngleX(int id);                 // angle about x, degrees
float CameraAngleX();                       // of camera 0
float CameraAngleY(int id);                 // angle about y, degrees
float CameraAngleY();                       // of camera 0
float CameraAngleZ(int id);                 // angle about z, degrees
float CameraAngleZ();                       // of camera 0
float CameraLookX(int id);                  // look direction x
float CameraLookX();                        // of camera 0
float CameraLookY(int id);                  // look direction y
float CameraLookY();                        // of camera 0
float CameraLookZ(int id);                  // look direction z
float CameraLookZ();                        // of camera 0

// ---- Automatic placement ------------------------------------------------------------------------
void EnableAutoCamera();                    // new 3D objects place the current camera to show them
void DisableAutoCamera();                   // new 3D objects leave the camera where it is

// ---- Reserved -------------------------------------------------------------------------------
void CameraReserved1();                     // reports runtime error 116, nothing else
void CameraReserved2();                     // reports runtime error 116, nothing else

}  // namespace zarvo
