// Vectors: numbered two-, three- and four-component vectors and 4x4 matrices, and the
// operations on them. Any int is an id; one id holds one item of any kind. Results go into the
// id given first (a result id may also be an input). Matrices are row-major and transform row
// vectors, so a product a x b applies a first; angles are radians.
//
// Failures: an id holding an item of the wrong kind reports 7801 with no message; an id holding
// nothing shows "<Command> - <role> does not exist" and reports 7801 (7802 for a matrix in the
// matrix commands). Nothing is changed by a failed command; queries then return 0.
#pragma once

namespace zarvo {

// ---- Store ------------------------------------------------------------------------------------
int CreateVector2(int id);  // replaces whatever the id holds by (0, 0); 1, or 0 when out of memory
int CreateVector3(int id);  // replaces whatever the id holds by (0, 0, 0)
int CreateVector4(int id);  // replaces whatever the id holds by (0, 0, 0, 0)
int CreateMatrix(int id);   // replaces whatever the id holds by the zero matrix
int DeleteVector2(int id);  // deletes the item under the id, whatever its kind; always 1
int DeleteVector3(int id);  // the same
int DeleteVector4(int id);  // the same
int DeleteMatrix(int id);   // the same
int VectorExist(int id);    // 1 when the id holds an item of any kind

// ---- Vector components ------------------------------------------------------------------------
void SetVector2(int id, float x, float y);                    // store the components
void SetVector3(int id, float x, float y, float z);           // store the components
void SetVector4(int id, float x, float y, float z, float w);  // store the components
void CopyVector2(int destination, int source);                // destination = source
void CopyVector3(int destination, int source);                // destination = source
void CopyVector4(int destination, int source);                // destination = source
float GetXVector2(int id);                                    // x
float GetYVector2(int id);                                    // y
float GetXVector3(int id);                                    // x
float GetYVector3(int id);                                    // y
float GetZVector3(int id);                                    // z
float GetXVector4(int id);                                    // x
float GetYVector4(int id);                                    // y
float GetZVector4(int id);                                    // z
float GetWVector4(int id);                                    // w

// ---- Vector arithmetic ------------------------------------------------------------------------
void AddVector2(int result, int a, int b);         // result = a + b
void AddVector3(int result, int a, int b);         // result = a + b
void AddVector4(int result, int a, int b);         // result = a + b
void SubtractVector2(int result, int a, int b);    // result = a - b
void SubtractVector3(int result, int a, int b);    // result = a - b
void SubtractVector4(int result, int a, int b);    // result = a - b
void MultiplyVector2(int id, float s);             // id = id * s
void MultiplyVector3(int id, float s);             // id = id * s
void MultiplyVector4(int id, float s);             // id = id * s
void DivideVector2(int id, float s);               // id = id * (1 / s); by 0 gives infinities
void DivideVector3(int id, float s);               // id = id * (1 / s)
void DivideVector4(int id, float s);               // id = id * (1 / s)
void ScaleVector2(int result, int source, float s);  // result = source * s
void ScaleVector3(int result, int source, float s);  // result = source * s
void ScaleVector4(int result, int source, float s);  // result = source * s
void MaximizeVector2(int result, int a, int b);    // per-component maximum
void MaximizeVector3(int result, int a, int b);    // per-component maximum
void MaximizeVector4(int result, int a, int b);    // per-component maximum
void MinimizeVector2(int result, int a, int b);    // per-component minimum
void MinimizeVector3(int result, int a, int b);    // per-component minimum
void MinimizeVector4(int result, int a, int b);    // per-component minimum
int IsEqualVector2(int a, int b);                  // 1 when every component is equal (-0 equals 0)
int IsEqualVector3(int a, int b);                  // the same
int IsEqualVector4(int a, int b);                  // the same
int IsNotEqualVector2(int a, int b);               // 1 when any component differs
int IsNotEqualVector3(int a, int b);               // the same
int IsNotEqualVector4(int a, int b);               // the same

// ---- Vector measures --------------------------------------------------------------------------
float GetLengthVector2(int id);                    // square root of the sum of squares
float GetLengthVector3(int id);                    // the same
float GetLengthVector4(int id);                    // the same
float GetLengthSquaredVector2(int id);             // sum of squares
float GetLengthSquaredVector3(int id);             // the same
float GetLengthSquaredVector4(int id);             // the same
float DotProductVector2(int a, int b);             // a.x b.x + a.y b.y
float DotProductVector3(int a, int b);             // a.x b.x + a.y b.y + a.z b.z
float GetCCWVector2(int a, int b);                 // a.x b.y - a.y b.x
void CrossProductVector3(int result, int a, int b);  // result = a x b
void NormalizeVector2(int result, int source);     // unit vector along source; zero stays zero
void NormalizeVector3(int result, int source);     // the same
void NormalizeVector4(int result, int source);     // the same

// ---- Vector interpolation ---------------------------------------------------------------------
void LinearInterpolationVector2(int result, int a, int b, float s);  // a + s (b - a)
void LinearInterpolationVector3(int result, int a, int b, float s);  // a + s (b - a)
void LinearInterpolationVector4(int result, int a, int b, float s);  // a + s (b - a)
void GetBaryCentricCoordinatesVector2(int result, int a, int b, int c, float f, float g);  // a + f (b - a) + g (c - a)
void GetBaryCentricCoordinatesVector3(int result, int a, int b, int c, float f, float g);  // the same
void GetBaryCentricCoordinatesVector4(int result, int a, int b, int c, float f, float g);  // the same
void CatmullRomVector2(int result, int a, int b, int c, int d, float s);  // spline through b (s = 0) and c (s = 1)
void CatmullRomVector3(int result, int a, int b, int c, int d, float s);  // the same
void CatmullRomVector4(int result, int a, int b, int c, int d, float s);  // the same
void HermiteVector2(int result, int a, int b, int c, int d, float s);  // from position a, tangent b to c, tangent d
void HermiteVector3(int result, int a, int b, int c, int d, float s);  // the same
void HermiteVector4(int result, int a, int b, int c, int d, float s);  // the same

// ---- Vector transforms ------------------------------------------------------------------------
void TransformVectorCoordinates2(int result, int source, int matrix);        // (x, y, 0, 1) x matrix, divided by w
void TransformVectorCoordinates3(int result, int source, int matrix);        // (x, y, z, 1) x matrix, divided by w
void TransformVectorCoordinates4(int result, int source, int matrix);        // (x, y, z, w) x matrix
void TransformVectorNormalCoordinates3(int result, int source, int matrix);  // (x, y, z, 0) x matrix
// source through world x view x projection onto the display's viewport (pixels and depth)
void ProjectVector3(int result, int source, int projection, int view, int world);

// ---- Matrix arithmetic ------------------------------------------------------------------------
void CopyMatrix(int source, int destination);      // destination = source
void AddMatrix(int result, int a, int b);          // element-wise a + b
void SubtractMatrix(int result, int a, int b);     // element-wise a - b
void MultiplyMatrix(int result, int a, int b);     // result = a x b (a applied first)
void MultiplyMatrix(int id, float s);              // every element * s
void DivideMatrix(int id, float s);                // every element * (1 / s)
int IsEqualMatrix(int a, int b);                   // 1 when all 16 elements are the same bits
int IsNotEqualMatrix(int a, int b);                // 1 when any element's bits differ (-0 differs from 0)
void SetIdentityMatrix(int id);                    // identity
int IsIdentityMatrix(int id);                      // 1 when exactly the identity
float InverseMatrix(int result, int source);       // inverse; returns the determinant (0: singular, result unchanged)
void TransposeMatrix(int result, int source);      // rows become columns

// ---- Matrix builders (each replaces the whole matrix) ---------------------------------------------
void BuildLookAtRHMatrix(int result, int eye, int at, int up);  // right-handed view from eye toward at
void BuildLookAtLHMatrix(int result, int eye, int at, int up);  // left-handed view from eye toward at
void BuildOrthoRHMatrix(int id, float width, float height, float zNear, float zFar);  // right-handed orthographic
void BuildOrthoLHMatrix(int id, float width, float height, float zNear, float zFar);  // left-handed orthographic
void BuildPerspectiveRHMatrix(int id, float width, float height, float zNear, float zFar);  // near plane width x height
void BuildPerspectiveLHMatrix(int id, float width, float height, float zNear, float zFar);  // near plane width x height
void BuildPerspectiveFovRHMatrix(int id, float fov, float aspect, float zNear, float zFar);  // vertical field of view
void BuildPerspectiveFovLHMatrix(int id, float fov, float aspect, float zNear, float zFar);  // vertical field of view
void BuildReflectionMatrix(int id, float a, float b, float c, float d);  // mirror in the plane ax + by + cz + d = 0
void BuildRotationAxisMatrix(int result, int axis, float angle);         // rotation about a three-component vector
void RotateXMatrix(int id, float angle);                                 // rotation about x
void RotateYMatrix(int id, float angle);                                 // rotation about y
void RotateZMatrix(int id, float angle);                                 // rotation about z
void RotateYawPitchRollMatrix(int id, float yaw, float pitch, float roll);  // roll (z), then pitch (x), then yaw (y)
void ScaleMatrix(int id, float x, float y, float z);                     // scaling
void TranslateMatrix(int id, float x, float y, float z);                 // translation

// ---- Scene matrices -----------------------------------------------------------------------------
void GetWorldMatrix(int id);       // identity
void GetViewMatrix(int id);        // camera 0's view matrix (unchanged while there are no cameras)
void GetProjectionMatrix(int id);  // camera 0's projection matrix (unchanged while there are no cameras)

}  // namespace zarvo
