// The matrix commands: arithmetic, the inverse and transpose, the builders, and the scene
// matrices read from the camera module.
#include <cstring>

#include "platform/gfxutil/maths.h"
#include "vectors/store_internal.h"
#include "vectors/vectors.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfxutil;
using gfx::Mat4;
using gfx::Vec3;
using vectors::Command;
using vectors::MatrixCommand;
using vectors::Operand;
using vectors::Produce;
using vectors::Query;
using vectors::Update;

// Roles as messages name them.
constexpr const char* kMatrix = "matrix";
// Each role string fills the <role> of the "does not exist" message, for example "MultiplyMatrix -
// matrix b does not exist".
constexpr const char* kResult = "result matrix";
constexpr const char* kSource = "source matrix";
constexpr const char* kA = "matrix a";
constexpr const char* kB = "matrix b";

// id := fn(id)
template <class Fn>
void Modify(const Command& command, int id, Fn fn) {
  // The command is passed in whole so the scene matrices can use a vector command, whose missing
  // matrix sets 7801 rather than 7802.
  Update(command, Operand<Mat4>{id, kMatrix}, fn);
}
// id := value(), the whole matrix replaced.
template <class Fn>
void Build(const char* name, int id, Fn value) {
  // The old value is never read, yet the id must already hold a matrix: the builders change a
  // matrix, they do not make one.
  Produce(MatrixCommand(name), value, Operand<Mat4>{id, kMatrix});
}
// result := fn(a, b)
template <class Fn>
void Binary(const char* name, int result, int a, int b, Fn fn) {
  // All three operands are checked and loaded before the store, so result may equal a or b;
  // MultiplyMatrix(1, 1, 2) stores matrix 1 times matrix 2 into matrix 1.
  Produce(MatrixCommand(name), fn, Operand<Mat4>{result, kResult}, Operand<Mat4>{a, kA}, Operand<Mat4>{b, kB});
}
template <class Fn>
int Compare(const char* name, int a, int b, Fn fn) {
  // A failed check returns 0, so the not-equal query also gives 0 for a missing matrix, not 1.
  return Query(MatrixCommand(name), 0, fn, Operand<Mat4>{a, kA}, Operand<Mat4>{b, kB});
}
// result := look-at from three stored vectors.
template <class Fn>
void LookAt(const char* name, int result, int eye, int at, int up, Fn build) {
  Produce(MatrixCommand(name), build, Operand<Mat4>{result, kResult}, Operand<Vec3>{eye, "eye vector"},
          Operand<Vec3>{at, "at vector"}, Operand<Vec3>{up, "up vector"});
}
// id := camera 0's view or projection matrix; the matrix is kept while there is no camera.
enum class CameraMatrix { View, Projection };
// The camera is read inside the function, so only after the matrix id has passed both checks.
void FromCamera(const char* name, int id, CameraMatrix which) {
  Modify(vectors::VectorCommand(name), id, [which](const Mat4& current) {
    Mat4 view, projection;
    // Without a camera the current value is stored back, leaving the matrix as it was.
    if (!vectors::CameraMatrices(&view, &projection)) return current;
    return which == CameraMatrix::View ? view : projection;
  });
}

// Compares bytes, not floats: -0 and 0 differ, and a NaN equals an identical bit pattern, unlike
// the vector IsEqual commands.
bool SameBits(const Mat4& a, const Mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// ---- Arithmetic -----------------------------------------------------------------------------------------
void CopyMatrix(int source, int destination) {
  // The source is checked before the destination, so when both are missing the message names the
  // source matrix.
  vectors::Copy(MatrixCommand("CopyMatrix"), Operand<Mat4>{destination, "destination matrix"},
                Operand<Mat4>{source, kSource});
}
void AddMatrix(int result, int a, int b) { Binary("AddMatrix", result, a, b, [](const Mat4& x, const Mat4& y) { return x + y; }); }
void SubtractMatrix(int result, int a, int b) {
  Binary("SubtractMatrix", result, a, b, [](const Mat4& x, const Mat4& y) { return x - y; });
}
void MultiplyMatrix(int result, int a, int b) {
  Binary("MultiplyMatrix", result, a, b, [](const Mat4& x, const Mat4& y) { return x * y; });
}
// This overload scales the matrix in place rather than writing a separate result.
void MultiplyMatrix(int id, float s) {
  Modify(MatrixCommand("MultiplyMatrix"), id, [s](const Mat4& m) { return m * s; });
}
// The reciprocal is taken in double and rounded once, then multiplied in.
void DivideMatrix(int id, float s) {
  // For s = 4 the factor is 0.25, and every element is multiplied by it.
  const float f = static_cast<float>(1.0 / s);
  Modify(MatrixCommand("DivideMatrix"), id, [f](const Mat4& m) { return m * f; });
}
// SameBits' bool becomes 1 or 0 through Query's cast to int.
int IsEqualMatrix(int a, int b) { return Compare("IsEqualMatrix", a, b, SameBits); }
int IsNotEqualMatrix(int a, int b) {
  return Compare("IsNotEqualMatrix", a, b, [](const Mat4& x, const Mat4& y) { return !SameBits(x, y); });
}
void SetIdentityMatrix(int id) { Build("SetIdentityMatrix", id, gfx::MatrixIdentity); }
int IsIdentityMatrix(int id) {
  return Query(MatrixCommand("IsIdentityMatrix"), 0, gfx::IsIdentity, Operand<Mat4>{id, kMatrix});
}
float InverseMatrix(int result, int source) {
  // Fetched directly, not through Produce, because the result is stored only on success and the
  // determinant is returned.
  auto slots = vectors::Fetch(MatrixCommand("InverseMatrix"), Operand<Mat4>{result, kResult}, Operand<Mat4>{source, kSource});
  // A failed check returns 0 and writes nothing.
  if (!slots) return 0;
  const auto [out, in] = *slots;
  Mat4 inverse;
  // Given 0 before the call so the return never reads an unset value.
  float determinant = 0;
  // When MatrixInverse reports failure the result matrix is left unchanged, though the determinant
  // is still returned; the source is loaded before the store, so result may equal source.
  if (gfx::MatrixInverse(in.load(), &inverse, &determinant)) out.store(inverse);
  return determinant;
}
void TransposeMatrix(int result, int source) {
  Produce(MatrixCommand("TransposeMatrix"), gfx::MatrixTranspose, Operand<Mat4>{result, kResult},
          Operand<Mat4>{source, kSource});
}

// ---- Builders -------------------------------------------------------------------------------------------
void BuildLookAtRHMatrix(int result, int eye, int at, int up) {
  // eye, at and up must hold 3-vectors; a 2- or 4-vector id fails the kind check with 7801 and no
  // message.
  LookAt("BuildLookAtRHMatrix", result, eye, at, up, [](Vec3 e, Vec3 a, Vec3 u) { return gfx::MatrixLookAtRH(e, a, u); });
}
void BuildLookAtLHMatrix(int result, int eye, int at, int up) {
  LookAt("BuildLookAtLHMatrix", result, eye, at, up, [](Vec3 e, Vec3 a, Vec3 u) { return gfx::MatrixLookAtLH(e, a, u); });
}
void BuildOrthoRHMatrix(int id, float width, float height, float zn, float zf) {
  Build("BuildOrthoRHMatrix", id, [=] { return gfx::MatrixOrthoRH(width, height, zn, zf); });
}
void BuildOrthoLHMatrix(int id, float width, float height, float zn, float zf) {
  Build("BuildOrthoLHMatrix", id, [=] { return gfx::MatrixOrthoLH(width, height, zn, zf); });
}
void BuildPerspectiveRHMatrix(int id, float width, float height, float zn, float zf) {
  Build("BuildPerspectiveRHMatrix", id, [=] { return gfx::MatrixPerspectiveRH(width, height, zn, zf); });
}
void BuildPerspectiveLHMatrix(int id, float width, float height, float zn, float zf) {
  Build("BuildPerspectiveLHMatrix", id, [=] { return gfx::MatrixPerspectiveLH(width, height, zn, zf); });
}
void BuildPerspectiveFovRHMatrix(int id, float fov, float aspect, float zn, float zf) {
  Build("BuildPerspectiveFovRHMatrix", id, [=] { return gfx::MatrixPerspectiveFovRH(fov, aspect, zn, zf); });
}
void BuildPerspectiveFovLHMatrix(int id, float fov, float aspect, float zn, float zf) {
  Build("BuildPerspectiveFovLHMatrix", id, [=] { return gfx::MatrixPerspectiveFovLH(fov, aspect, zn, zf); });
}
void BuildReflectionMatrix(int id, float a, float b, float c, float d) {
  Build("BuildReflectionMatrix", id, [=] { return gfx::MatrixReflect({a, b, c, d}); });
}
// The axis comes from a stored 3-vector while the angle is passed directly.
void BuildRotationAxisMatrix(int result, int axis, float angle) {
  Produce(MatrixCommand("BuildRotationAxisMatrix"),
          [angle](Vec3 v) { return gfx::MatrixRotationAxis(v, angle); }, Operand<Mat4>{result, kResult},
          Operand<Vec3>{axis, "rotation axis vector"});
}
// Each builder replaces the whole matrix, so an earlier translation held in the id is lost.
void RotateXMatrix(int id, float angle) { Build("RotateXMatrix", id, [=] { return gfx::MatrixRotationX(angle); }); }
void RotateYMatrix(int id, float angle) { Build("RotateYMatrix", id, [=] { return gfx::MatrixRotationY(angle); }); }
void RotateZMatrix(int id, float angle) { Build("RotateZMatrix", id, [=] { return gfx::MatrixRotationZ(angle); }); }
void RotateYawPitchRollMatrix(int id, float yaw, float pitch, float roll) {
  Build("RotateYawPitchRollMatrix", id, [=] { return gfx::MatrixRotationYawPitchRoll(yaw, pitch, roll); });
}
void ScaleMatrix(int id, float x, float y, float z) { Build("ScaleMatrix", id, [=] { return gfx::MatrixScaling(x, y, z); }); }
void TranslateMatrix(int id, float x, float y, float z) {
  Build("TranslateMatrix", id, [=] { return gfx::MatrixTranslation(x, y, z); });
}

// ---- Scene matrices ---------------------------------------------------------------------------------------
void GetWorldMatrix(int id) {
  // Stores identity whenever the id holds a matrix, whatever it held before; a missing one sets
  // 7801, as with a vector command.
  Modify(vectors::VectorCommand("GetWorldMatrix"), id, [](const Mat4&) { return gfx::MatrixIdentity(); });
}
void GetViewMatrix(int id) { FromCamera("GetViewMatrix", id, CameraMatrix::View); }
void GetProjectionMatrix(int id) { FromCamera("GetProjectionMatrix", id, CameraMatrix::Projection); }

}  // namespace zarvo
