// The vector commands: components, arithmetic, measures, interpolation and transforms. Each
// family is written once over the vector type; the numbered commands name the type and
// their own command name for messages.
#include "platform/gfxutil/maths.h"
#include "vectors/store_internal.h"
#include "vectors/vectors.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfxutil;
using gfx::Mat4;
using gfx::Vec2;
using gfx::Vec3;
using gfx::Vec4;
using vectors::CurrentViewport;
using vectors::Operand;
using vectors::Produce;
using vectors::Query;
using vectors::Update;
using vectors::VectorCommand;

// Roles as messages name them.
constexpr const char* kVector = "vector";
// These fill the <role> in the "does not exist" message, for example "AddVector3 - vector b does
// not exist".
constexpr const char* kResult = "result vector";
constexpr const char* kSource = "source vector";
constexpr const char* kDestination = "destination vector";
constexpr const char* kA = "vector a";
constexpr const char* kB = "vector b";
constexpr const char* kC = "vector c";
constexpr const char* kD = "vector d";

// ---- Shapes of the vector commands ----------------------------------------------------------------
template <class V, class Fn>
void Modify(const char* name, int id, Fn fn) {
  // The id must hold exactly a V: giving a 3-vector id to a 2-vector command fails the kind check
  // with 7801 and shows no message.
  Update(VectorCommand(name), Operand<V>{id, kVector}, fn);
}
template <class V>
void Set(const char* name, int id, V value) {
  // The old value is ignored, but the id must already hold a V; Set never creates a vector. The
  // capture by reference is used only during this call.
  Modify<V>(name, id, [&](V) { return value; });
}
template <class V, class Fn>
float Measure(const char* name, int id, Fn fn) {
  // A failed check returns 0.0f, the same as a true zero length or component.
  return Query(VectorCommand(name), 0.0f, fn, Operand<V>{id, kVector});
}
template <class Result, class V, class Fn>
Result Compare(const char* name, int a, int b, Fn fn) {
  // Result{0} is the fallback: 0 for the int comparisons and 0.0f for the float queries.
  return Query(VectorCommand(name), Result{0}, fn, Operand<V>{a, kA}, Operand<V>{b, kB});
}
// result := fn(source)
template <class V, class Fn>
void Unary(const char* name, int result, int source, Fn fn) {
  // The result is checked first, then the source; the source is loaded before the store, so
  // NormalizeVector3(1, 1) normalizes vector 1 in place.
  Produce(VectorCommand(name), fn, Operand<V>{result, kResult}, Operand<V>{source, kSource});
}
// result := fn(a, b)
template <class V, class Fn>
void Binary(const char* name, int result, int a, int b, Fn fn) {
  // Operands are checked in the order result, a, b, so a missing result is reported before a
  // missing input.
  Produce(VectorCommand(name), fn, Operand<V>{result, kResult}, Operand<V>{a, kA}, Operand<V>{b, kB});
}
// result := fn(a, b, c, d): the splines.
template <class V, class Fn>
void FourPoint(const char* name, int result, int a, int b, int c, int d, Fn fn) {
  // Five ids are checked in the order result, a, b, c, d; the first missing one is the one the
  // message names.
  Produce(VectorCommand(name), fn, Operand<V>{result, kResult}, Operand<V>{a, kA}, Operand<V>{b, kB},
          Operand<V>{c, kC}, Operand<V>{d, kD});
}
// result := fn(source, matrix)
template <class R, class V, class Fn>
void ByMatrix(const char* name, int result, int source, int matrix, Fn fn) {
  // A missing matrix here sets 7801, since a vector command's matrix code is the vector code.
  Produce(VectorCommand(name), fn, Operand<R>{result, kResult}, Operand<V>{source, kSource},
          Operand<Mat4>{matrix, "matrix"});
}

// ---- Families ---------------------------------------------------------------------------------------
template <class V> void Copy(const char* name, int destination, int source) {
  // Fetch checks the source before the destination, so with both missing the message names the
  // source vector.
  vectors::Copy(VectorCommand(name), Operand<V>{destination, kDestination}, Operand<V>{source, kSource});
}
template <class V> void Add(const char* name, int result, int a, int b) {
  Binary<V>(name, result, a, b, [](V x, V y) { return x + y; });
}
template <class V> void Subtract(const char* name, int result, int a, int b) {
  Binary<V>(name, result, a, b, [](V x, V y) { return x - y; });
}
template <class V> void Multiply(const char* name, int id, float s) {
  // Scales in place: the one id is both read and written.
  Modify<V>(name, id, [s](V v) { return v * s; });
}
// The reciprocal is taken in double and rounded once, then multiplied in.
template <class V> void Divide(const char* name, int id, float s) {
  // For s = 2 the factor passed to Multiply is 0.5.
  Multiply<V>(name, id, static_cast<float>(1.0 / s));
}
template <class V> void Scale(const char* name, int result, int source, float s) {
  // Unlike Multiply, the scaled copy goes to result, and source keeps its value unless the two ids
  // are the same.
  Unary<V>(name, result, source, [s](V v) { return v * s; });
}
template <class V> void Maximize(const char* name, int result, int a, int b) {
  Binary<V>(name, result, a, b, [](V x, V y) { return gfx::Maximize(x, y); });
}
template <class V> void Minimize(const char* name, int result, int a, int b) {
  Binary<V>(name, result, a, b, [](V x, V y) { return gfx::Minimize(x, y); });
}
// Components compare as floats: -0 equals 0, NaN equals nothing.
template <class V> int IsEqual(const char* name, int a, int b) {
  // The bool comparison becomes 1 or 0 through Query's cast; a failed check also gives 0.
  return Compare<int, V>(name, a, b, [](V x, V y) { return x == y; });
}
template <class V> int IsNotEqual(const char* name, int a, int b) {
  // Negating == means a NaN component makes the vectors not equal, yet a failed check still
  // returns 0, not 1.
  return Compare<int, V>(name, a, b, [](V x, V y) { return !(x == y); });
}
template <class V> float Length(const char* name, int id) {
  return Measure<V>(name, id, [](V v) { return gfx::Length(v); });
}
template <class V> float LengthSquared(const char* name, int id) {
  return Measure<V>(name, id, [](V v) { return gfx::LengthSq(v); });
}
template <class V> float DotProduct(const char* name, int a, int b) {
  // Both ids must hold the same vector type; the float result is 0 on a failed check.
  return Compare<float, V>(name, a, b, [](V x, V y) { return gfx::Dot(x, y); });
}
template <class V> void Normalize(const char* name, int result, int source) {
  Unary<V>(name, result, source, [](V v) { return gfx::Normalize(v); });
}
template <class V> void Lerp(const char* name, int result, int a, int b, float s) {
  Binary<V>(name, result, a, b, [s](V x, V y) { return gfx::Lerp(x, y, s); });
}
template <class V> void BaryCentric(const char* name, int result, int a, int b, int c, float f, float g) {
  // Three inputs fit no shared shape, so Produce is called directly, with result, a, b, c checked
  // in that order.
  Produce(VectorCommand(name), [f, g](V x, V y, V z) { return gfx::BaryCentric(x, y, z, f, g); },
          Operand<V>{result, kResult}, Operand<V>{a, kA}, Operand<V>{b, kB}, Operand<V>{c, kC});
}
template <class V> void CatmullRom(const char* name, int result, int a, int b, int c, int d, float s) {
  // The weight s is captured; the four stored points are loaded only after every check passes.
  FourPoint<V>(name, result, a, b, c, d, [s](V p, V q, V r, V t) { return gfx::CatmullRom(p, q, r, t, s); });
}
template <class V> void Hermite(const char* name, int result, int a, int b, int c, int d, float s) {
  // Same five-operand order and checks as CatmullRom; only the gfx function differs.
  FourPoint<V>(name, result, a, b, c, d, [s](V p, V q, V r, V t) { return gfx::Hermite(p, q, r, t, s); });
}
template <class V> void TransformCoord(const char* name, int result, int source, int matrix) {
  // Used only for 2- and 3-vectors; the 4-vector command uses Transform instead.
  ByMatrix<V, V>(name, result, source, matrix, [](V v, const Mat4& m) { return gfx::TransformCoord(v, m); });
}

}  // namespace

// ---- Components ---------------------------------------------------------------------------------------
void SetVector2(int id, float x, float y) { Set<Vec2>("SetVector2", id, {x, y}); }
// Like every setter, fails with "SetVector3 - vector does not exist" when the id holds nothing.
void SetVector3(int id, float x, float y, float z) { Set<Vec3>("SetVector3", id, {x, y, z}); }
void SetVector4(int id, float x, float y, float z, float w) { Set<Vec4>("SetVector4", id, {x, y, z, w}); }
void CopyVector2(int destination, int source) { Copy<Vec2>("CopyVector2", destination, source); }
void CopyVector3(int destination, int source) { Copy<Vec3>("CopyVector3", destination, source); }
void CopyVector4(int destination, int source) { Copy<Vec4>("CopyVector4", destination, source); }
// Each getter reads one component after the checks, and gives 0 when they fail.
float GetXVector2(int id) { return Measure<Vec2>("GetXVector2", id, [](Vec2 v) { return v.x; }); }
float GetYVector2(int id) { return Measure<Vec2>("GetYVector2", id, [](Vec2 v) { return v.y; }); }
float GetXVector3(int id) { return Measure<Vec3>("GetXVector3", id, [](Vec3 v) { return v.x; }); }
float GetYVector3(int id) { return Measure<Vec3>("GetYVector3", id, [](Vec3 v) { return v.y; }); }
float GetZVector3(int id) { return Measure<Vec3>("GetZVector3", id, [](Vec3 v) { return v.z; }); }
float GetXVector4(int id) { return Measure<Vec4>("GetXVector4", id, [](Vec4 v) { return v.x; }); }
float GetYVector4(int id) { return Measure<Vec4>("GetYVector4", id, [](Vec4 v) { return v.y; }); }
float GetZVector4(int id) { return Measure<Vec4>("GetZVector4", id, [](Vec4 v) { return v.z; }); }
float GetWVector4(int id) { return Measure<Vec4>("GetWVector4", id, [](Vec4 v) { return v.w; }); }

// ---- Arithmetic -----------------------------------------------------------------------------------------
void AddVector2(int result, int a, int b) { Add<Vec2>("AddVector2", result, a, b); }
// Inputs load before the store, so AddVector3(1, 1, 2) adds vector 2 to vector 1.
void AddVector3(int result, int a, int b) { Add<Vec3>("AddVector3", result, a, b); }
void AddVector4(int result, int a, int b) { Add<Vec4>("AddVector4", result, a, b); }
void SubtractVector2(int result, int a, int b) { Subtract<Vec2>("SubtractVector2", result, a, b); }
void SubtractVector3(int result, int a, int b) { Subtract<Vec3>("SubtractVector3", result, a, b); }
void SubtractVector4(int result, int a, int b) { Subtract<Vec4>("SubtractVector4", result, a, b); }
// Multiply and Divide change the id in place; the Scale commands write a separate result.
void MultiplyVector2(int id, float s) { Multiply<Vec2>("MultiplyVector2", id, s); }
void MultiplyVector3(int id, float s) { Multiply<Vec3>("MultiplyVector3", id, s); }
void MultiplyVector4(int id, float s) { Multiply<Vec4>("MultiplyVector4", id, s); }
// DivideVector3(1, 4) multiplies vector 1 by 0.25.
void DivideVector2(int id, float s) { Divide<Vec2>("DivideVector2", id, s); }
void DivideVector3(int id, float s) { Divide<Vec3>("DivideVector3", id, s); }
void DivideVector4(int id, float s) { Divide<Vec4>("DivideVector4", id, s); }
void ScaleVector2(int result, int source, float s) { Scale<Vec2>("ScaleVector2", result, source, s); }
void ScaleVector3(int result, int source, float s) { Scale<Vec3>("ScaleVector3", result, source, s); }
void ScaleVector4(int result, int source, float s) { Scale<Vec4>("ScaleVector4", result, source, s); }
void MaximizeVector2(int result, int a, int b) { Maximize<Vec2>("MaximizeVector2", result, a, b); }
void MaximizeVector3(int result, int a, int b) { Maximize<Vec3>("MaximizeVector3", result, a, b); }
void MaximizeVector4(int result, int a, int b) { Maximize<Vec4>("MaximizeVector4", result, a, b); }
void MinimizeVector2(int result, int a, int b) { Minimize<Vec2>("MinimizeVector2", result, a, b); }
void MinimizeVector3(int result, int a, int b) { Minimize<Vec3>("MinimizeVector3", result, a, b); }
void MinimizeVector4(int result, int a, int b) { Minimize<Vec4>("MinimizeVector4", result, a, b); }
int IsEqualVector2(int a, int b) { return IsEqual<Vec2>("IsEqualVector2", a, b); }
int IsEqualVector3(int a, int b) { return IsEqual<Vec3>("IsEqualVector3", a, b); }
int IsEqualVector4(int a, int b) { return IsEqual<Vec4>("IsEqualVector4", a, b); }
int IsNotEqualVector2(int a, int b) { return IsNotEqual<Vec2>("IsNotEqualVector2", a, b); }
int IsNotEqualVector3(int a, int b) { return IsNotEqual<Vec3>("IsNotEqualVector3", a, b); }
int IsNotEqualVector4(int a, int b) { return IsNotEqual<Vec4>("IsNotEqualVector4", a, b); }

// ---- Measures -------------------------------------------------------------------------------------------
float GetLengthVector2(int id) { return Length<Vec2>("GetLengthVector2", id); }
float GetLengthVector3(int id) { return Length<Vec3>("GetLengthVector3", id); }
float GetLengthVector4(int id) { return Length<Vec4>("GetLengthVector4", id); }
float GetLengthSquaredVector2(int id) { return LengthSquared<Vec2>("GetLengthSquaredVector2", id); }
float GetLengthSquaredVector3(int id) { return LengthSquared<Vec3>("GetLengthSquaredVector3", id); }
float GetLengthSquaredVector4(int id) { return LengthSquared<Vec4>("GetLengthSquaredVector4", id); }
// DotProductVector3 needs two 3-vectors; mixing kinds gives 7801 and returns 0.
float DotProductVector2(int a, int b) { return DotProduct<Vec2>("DotProductVector2", a, b); }
float DotProductVector3(int a, int b) { return DotProduct<Vec3>("DotProductVector3", a, b); }
// gfx::Ccw is passed as the function; its float result is returned, 0 when a check fails.
float GetCCWVector2(int a, int b) { return Compare<float, Vec2>("GetCCWVector2", a, b, gfx::Ccw); }
// Only 3-vectors have a cross product here; the result may be a or b.
void CrossProductVector3(int result, int a, int b) { Binary<Vec3>("CrossProductVector3", result, a, b, gfx::Cross); }
// Normalize writes to result; pass the same id twice to normalize in place.
void NormalizeVector2(int result, int source) { Normalize<Vec2>("NormalizeVector2", result, source); }
void NormalizeVector3(int result, int source) { Normalize<Vec3>("NormalizeVector3", result, source); }
void NormalizeVector4(int result, int source) { Normalize<Vec4>("NormalizeVector4", result, source); }

// ---- Interpolation --------------------------------------------------------------------------------------
void LinearInterpolationVector2(int result, int a, int b, float s) { Lerp<Vec2>("LinearInterpolationVector2", result, a, b, s); }
// s is passed to gfx::Lerp as given.
void LinearInterpolationVector3(int result, int a, int b, float s) { Lerp<Vec3>("LinearInterpolationVector3", result, a, b, s); }
void LinearInterpolationVector4(int result, int a, int b, float s) { Lerp<Vec4>("LinearInterpolationVector4", result, a, b, s); }
// a, b and c must all hold 2-vectors, as must result.
void GetBaryCentricCoordinatesVector2(int result, int a, int b, int c, float f, float g) {
  BaryCentric<Vec2>("GetBaryCentricCoordinatesVector2", result, a, b, c, f, g);
}
void GetBaryCentricCoordinatesVector3(int result, int a, int b, int c, float f, float g) {
  BaryCentric<Vec3>("GetBaryCentricCoordinatesVector3", result, a, b, c, f, g);
}
void GetBaryCentricCoordinatesVector4(int result, int a, int b, int c, float f, float g) {
  BaryCentric<Vec4>("GetBaryCentricCoordinatesVector4", result, a, b, c, f, g);
}
// All five ids must hold the same vector type; a missing c shows "CatmullRomVector2 - vector c
// does not exist".
void CatmullRomVector2(int result, int a, int b, int c, int d, float s) { CatmullRom<Vec2>("CatmullRomVector2", result, a, b, c, d, s); }
void CatmullRomVector3(int result, int a, int b, int c, int d, float s) { CatmullRom<Vec3>("CatmullRomVector3", result, a, b, c, d, s); }
void CatmullRomVector4(int result, int a, int b, int c, int d, float s) { CatmullRom<Vec4>("CatmullRomVector4", result, a, b, c, d, s); }
void HermiteVector2(int result, int a, int b, int c, int d, float s) { Hermite<Vec2>("HermiteVector2", result, a, b, c, d, s); }
void HermiteVector3(int result, int a, int b, int c, int d, float s) { Hermite<Vec3>("HermiteVector3", result, a, b, c, d, s); }
void HermiteVector4(int result, int a, int b, int c, int d, float s) { Hermite<Vec4>("HermiteVector4", result, a, b, c, d, s); }

// ---- Transforms -----------------------------------------------------------------------------------------
void TransformVectorCoordinates2(int result, int source, int matrix) {
  // The source and result are 2-vectors, and the matrix is a stored matrix.
  TransformCoord<Vec2>("TransformVectorCoordinates2", result, source, matrix);
}
void TransformVectorCoordinates3(int result, int source, int matrix) {
  TransformCoord<Vec3>("TransformVectorCoordinates3", result, source, matrix);
}
// Uses gfx::Transform rather than TransformCoord, so result and source are both 4-vectors.
void TransformVectorCoordinates4(int result, int source, int matrix) {
  ByMatrix<Vec4, Vec4>("TransformVectorCoordinates4", result, source, matrix,
                       [](Vec4 v, const Mat4& m) { return gfx::Transform(v, m); });
}
void TransformVectorNormalCoordinates3(int result, int source, int matrix) {
  // Uses TransformNormal on 3-vectors; the operand checks match the coordinate transforms.
  ByMatrix<Vec3, Vec3>("TransformVectorNormalCoordinates3", result, source, matrix,
                       [](Vec3 v, const Mat4& m) { return gfx::TransformNormal(v, m); });
}
// Five ids are checked in the order result, source, projection, view, world; a missing view shows
// "ProjectVector3 - view matrix does not exist" and, once reporting is on, sets 7801. The viewport
// is read inside the function, so only after every check passes.
void ProjectVector3(int result, int source, int projection, int view, int world) {
  Produce(
      VectorCommand("ProjectVector3"),
      [](Vec3 v, const Mat4& p, const Mat4& vw, const Mat4& w) { return gfx::Project(v, CurrentViewport(), p, vw, w); },
      Operand<Vec3>{result, kResult}, Operand<Vec3>{source, kSource}, Operand<Mat4>{projection, "projection matrix"},
      Operand<Mat4>{view, "view matrix"}, Operand<Mat4>{world, "world matrix"});
}

}  // namespace zarvo
