// 3D objects: numbered objects made from shapes, placed, turned, glued, instanced and drawn for
// every camera each frame. Objects are numbered 1 to 22,000,000; angles are degrees, scales are
// percentages (100 = unchanged). An object is a hierarchy of limbs (limb 0 is its root) whose
// meshes carry the vertices, textures and render settings.
//
// Failures go to the error slot and change nothing: 7006 an object number out of range, 7007 a
// new object's number in use, 7008 no such object, 7021 a limb number out of range, 7023 no
// such limb (or a glue that would loop), 7001/7003 a bad or missing mesh, 7002 a mesh that
// cannot be made, 7029 a sphere that cannot be made, 7018 an object file that cannot be read (a
// file not found: 105), 7030 a file name not ending in ".kvo", 106 a file that exists already.
// Queries then return 0.
#pragma once

namespace zarvo {

// ---- Making objects -----------------------------------------------------------------------------
void MakeObjectCube(int id, float size);                            // a box of size on every side
void MakeObjectBox(int id, float width, float height, float depth);  // a box
void MakeObjectSphere(int id, float size, int rings = 12, int segments = 12);  // diameter size
void MakeObjectCylinder(int id, float size);                        // open tube, radius and half height size/2
void MakeObjectCone(int id, float size);                            // open-based cone
void MakeObjectPyramid(int id, float size);                         // square-based pyramid
void MakeObjectPlane(int id, float width, float height);            // two-sided rectangle facing -z
void MakeObjectPlaneSquare(int id, float size);                     // the same, square
void MakeObjectTriangle(int id, float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                        float z3);                                  // one two-sided triangle
void MakeObjectFromMesh(int id, int mesh, int image = 0);           // a copy of a standalone mesh
void MakeObjectFromLimb(int id, int source, int limb);              // a copy of another object's limb mesh
// Replaces an object's limbs by one empty mesh of the vertex format (format bits, as 0x112).
void RebuildObjectAsEmptyMesh(int id, int vertexFormat, int vertexCount, int indexCount);

// ---- Life cycle ---------------------------------------------------------------------------------
void InstanceObject(int id, int source);  // a new object drawing the source's meshes
void DeleteObject(int id);                // runs its delete callbacks; a master takes its instances along
void DeleteObjects(int from, int to);     // every existing object in from..to
int ObjectExist(int id);                  // 1 or 0 (7006 out of range)
// Calls callback(id, userValue) when the object is deleted, in the order added (25 at most).
using ObjectDeleteCallback = void (*)(int id, int userValue);
void AddObjectDeleteCallback(int id, ObjectDeleteCallback callback, int userValue);

// ---- Object files -------------------------------------------------------------------------------
// Loads a ".kvo" file under a new number; the pictures its texture slots name are loaded from the
// file's folder or the media folder. textureMode 1 leaves them unloaded (the slots keep their
// names); textureFlag is LoadImage's (0 mip-mapped, 1 one level at the picture's size, 2 cube map).
void LoadObject(const char* file, int id, int textureMode = 0, int textureFlag = 0);
void SaveObject(const char* file, int id);   // writes a new ".kvo" file, the meshes in their rest pose
// A copy with the source's textures, settings and placement (an instance is copied as its master).
// shareAnimation is accepted; the copy keeps animation keys of its own.
void CloneObject(int id, int source, int shareAnimation = 0);

// ---- Placement ----------------------------------------------------------------------------------
void PositionObject(int id, float x, float y, float z);             // place its origin at (x, y, z)
void RotateObject(int id, float x, float y, float z);  // Euler angles; leaves free flight
void XRotateObject(int id, float angle);                            // set its angle about x
void YRotateObject(int id, float angle);                            // set its angle about y
void ZRotateObject(int id, float angle);                            // set its angle about z
void ScaleObject(int id, float x, float y, float z);   // percentages
void PointObject(int id, float x, float y, float z);   // turn to face the point
void MoveObject(int id, float distance);               // along the look direction
void MoveObjectLeft(int id, float distance);                        // along its left direction
void MoveObjectRight(int id, float distance);                       // along its right direction
void MoveObjectUp(int id, float distance);                          // along its up direction
void MoveObjectDown(int id, float distance);                        // along its down direction
void SetObjectRotationXYZ(int id);                     // angles apply X, then Y, then Z (default)
void SetObjectRotationZYX(int id);                     // angles apply Z, then Y, then X

// ---- Free flight (turns about the object's own axes) --------------------------------------------
void TurnObjectLeft(int id, float angle);                           // about its own up axis
void TurnObjectRight(int id, float angle);                          // about its own up axis
void PitchObjectUp(int id, float angle);                            // about its own right axis
void PitchObjectDown(int id, float angle);                          // about its own right axis
void RollObjectLeft(int id, float angle);                           // about its own look axis
void RollObjectRight(int id, float angle);                          // about its own look axis

// ---- Glue, pivot and orientation ----------------------------------------------------------------
// Follow limb `limb` of `host`: mode 0 position and rotation, 1 position only, 2 also resets the
// object's own position to (0, 0, 0). A glue that would make a loop reports 7023.
void GlueObjectToLimb(int id, int host, int limb, int mode = 0);
void UnglueObject(int id);                              // stays where the glue had put it
void FixObjectPivot(int id);                            // the current rotation becomes the rest pose
void SetObjectToObjectOrientation(int id, int source);  // copy the source's orientation
void SetObjectToObjectOrientation(int id, int source, int limb);  // face as the source's limb does
void SetObjectToCameraOrientation(int id);              // face as the current camera does

// ---- Limb placement -----------------------------------------------------------------------------
void OffsetLimb(int id, int limb, float x, float y, float z);       // the limb's position within its parent
void RotateLimb(int id, int limb, float x, float y, float z);  // degrees
void ScaleLimb(int id, int limb, float x, float y, float z);   // percentages

// ---- Appearance ---------------------------------------------------------------------------------
void TextureObject(int id, int image);             // stage 0 of every mesh shows the image
void TextureObject(int id, int stage, int image);  // one stage (-1: stage 0)
void HideObject(int id);                                            // not drawn until shown
void ShowObject(int id);                                            // drawn again
void SetObjectMask(int id, unsigned mask);        // bit n: camera n draws the object
void LockObjectOn(int id);                        // drawn over the scene, fixed to the screen
void LockObjectOff(int id);                                         // back in the 3D scene
void DisableObjectZDepth(int id);                 // drawn last, over everything
void EnableObjectZDepth(int id);                                    // drawn with the depth test again
void GhostObjectOn(int id, int mode = -1);        // blended (modes 0..5); -1 keeps each mesh's mode
void GhostObjectOff(int id);                                        // drawn solid again
void FadeObject(int id, float percent);           // vertex colours or material at percent
void SetObject(int id, int solid, int transparency, int cull);              // wireframe, blending, culling
void SetObject(int id, int solid, int transparency, int cull, int filter);  // and stage 0's filter

// ---- Queries --------------------------------------------------------------------------------------
struct ObjectVector {
  float x = 0, y = 0, z = 0;
};
float ObjectPositionX(int id);  // a glued object's place in the world
float ObjectPositionY(int id);                                      // y of its place in the world
float ObjectPositionZ(int id);                                      // z of its place in the world
float ObjectAngleX(int id);                                         // its angle about x, degrees
float ObjectAngleY(int id);                                         // its angle about y, degrees
float ObjectAngleZ(int id);                                         // its angle about z, degrees
ObjectVector ObjectPositionVector(int id);  // the stored position
ObjectVector ObjectAngleVector(int id);     // the stored angles
int ObjectVisible(int id);                  // 1 when shown
float ObjectSizeX(int id, int scaled = 0);  // bounds extent (scaled = 1: times the scale)
float ObjectSizeY(int id, int scaled = 0);                          // bounds extent in y (scaled = 1: times the scale)
float ObjectSizeZ(int id, int scaled = 0);                          // bounds extent in z (scaled = 1: times the scale)
float ObjectSize(int id, int scaled = 0);   // radius (scaled = 1: times the mean scale)

}  // namespace zarvo
