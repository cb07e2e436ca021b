// The store, the checks every command runs, the error-reporting flag, the accessors and the
// hooks.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "tests/vectors/vectors_fixture.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfxutil;

using gfx::Mat4;
using gfx::Vec2;
using gfx::Vec3;
using gfx::Vec4;
using testing::VectorsTest;

using VectorStore = VectorsTest;

// Creating over an id that already holds an item succeeds with 1 and replaces the item whatever
// its kind. Here the matrix under 5 becomes a zeroed Vec3. A later matrix command on that id then
// fails on kind alone.
TEST_F(VectorStore, CreateReplacesWhateverTheIdHolds) {
  EXPECT_EQ(VectorExist(5), 0);
  EXPECT_EQ(CreateMatrix(5), 1);
  Put(5, gfx::MatrixTranslation(1, 2, 3));
  EXPECT_EQ(CreateVector3(5), 1);  // the matrix gives way to a zero vector
  EXPECT_EQ(Get<Vec3>(5), Vec3{});
  EXPECT_EQ(GetZVector3(5), 0.0f);
  SetIdentityMatrix(5);  // no longer a matrix: a kind error
  // A kind error sets 7801 even from a matrix command, and unlike a missing item it shows no
  // message box.
  EXPECT_EQ(errorSlot, 7801);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(VectorExist(5), 1);
}

// Creating again over a Vec4 that holds (1, 2, 3, 4) resets it to zeros rather than keeping the
// old components.
TEST_F(VectorStore, NewItemsAreZeroed) {
  Put(1, Vec4{1, 2, 3, 4});
  CreateVector4(1);
  EXPECT_EQ(Get<Vec4>(1), Vec4{});
  CreateVector2(2);
  EXPECT_EQ(Get<Vec2>(2), Vec2{});
  CreateMatrix(3);
  EXPECT_EQ(Get<Mat4>(3), Mat4{});
}

// Each create is paired with the delete of another kind, so a pass shows that deletes ignore the
// kind they are named for. The second delete, on an empty id, shows they report 1 even when
// nothing is there.
TEST_F(VectorStore, AnyDeleteRemovesAnyKindAndNeverFails) {
  struct Case {
    int (*create)(int);
    int (*remove)(int);
  };
  // The pairs are rotated by one kind, so no case uses the delete that matches its own create.
  for (Case c : {Case{CreateMatrix, DeleteVector2}, Case{CreateVector2, DeleteVector3},
                 Case{CreateVector3, DeleteVector4}, Case{CreateVector4, DeleteMatrix}}) {
    c.create(9);
    EXPECT_EQ(c.remove(9), 1);
    EXPECT_EQ(VectorExist(9), 0);
    EXPECT_EQ(c.remove(9), 1);  // nothing there: still 1, no error
  }
  EXPECT_EQ(errorSlot, 0);
  EXPECT_TRUE(Messages().empty());
}

// Ids are plain keys, so the extremes and zero work alike. INT_MAX converts to 2147483648.0f on
// both sides of the comparison, so the check still holds exactly.
TEST_F(VectorStore, IdsAreAnyIntegers) {
  for (int id : {INT_MIN, -1, 0, INT_MAX}) {
    Put(id, Vec2{float(id), 1});
    EXPECT_EQ(VectorExist(id), 1);
    EXPECT_EQ(GetXVector2(id), float(id));
  }
}

// After DestructModules no item survives, so VectorExist answers 0 for ids created just before.
TEST_F(VectorStore, BringingTheModuleDownFreesEveryItem) {
  CreateVector3(1);
  CreateMatrix(2);
  core::DestructModules();
  EXPECT_EQ(VectorExist(1), 0);
  EXPECT_EQ(VectorExist(2), 0);
}

// A command that fails its checks, what it must show, and the code it must set.
struct Failure {
  // Streamed after every expectation so a failing case can be told apart from the others in the
  // list.
  const char* what;
  // Run as given. Query cases also check inside the lambda that the command returned zero.
  std::function<void()> call;
  const char* message;  // null: no message
  // The value errorSlot must hold after the call, compared exactly.
  int code;
};

// Ids: 1 and 2 hold (1, 2); 3 and 4 hold (1, 2, 3); 5 holds a Vec4; 6 and 7 hold matrices;
// 0 and 99 hold nothing.
class VectorChecks : public VectorsTest {
 protected:
  void SetUp() override {
    VectorsTest::SetUp();
    // Two ids of each vector kind, so two-operand commands get valid operands of the same kind and
    // only the case's bad id fails.
    Put(1, Vec2{1, 2});
    Put(2, Vec2{1, 2});
    Put(3, Vec3{1, 2, 3});
    Put(4, Vec3{1, 2, 3});
    Put(5, Vec4{1, 2, 3, 4});
    Put(6, gfx::MatrixTranslation(1, 2, 3));
    Put(7, gfx::MatrixScaling(2, 2, 2));
  }

  // Cases run in order against the one set of items from SetUp. Each case is checked for its code,
  // its exact message list and untouched items.
  void ExpectFailures(const std::vector<Failure>& failures) {
    for (const Failure& f : failures) {
      // Both the code and the recorded boxes are reset per case, so a code or message left by an
      // earlier case cannot satisfy this one.
      errorSlot = 0;
      platform::window::ClearRecordedMessageBoxes();
      f.call();
      EXPECT_EQ(errorSlot, f.code) << f.what;
      if (f.message == nullptr) {
        EXPECT_TRUE(Messages().empty()) << f.what;
      } else {
        // Comparing whole lists means exactly one box must appear, not merely one containing the
        // text.
        EXPECT_EQ(Messages(), std::vector<std::string>{f.message}) << f.what;
      }
      // Runs after the code and message checks, so the accessor calls it makes cannot affect what
      // was just compared.
      ExpectUnchanged(f.what);
    }
  }

  // A failed command changes nothing.
  void ExpectUnchanged(const char* what) {
    // Reads go through Get, so each id must still hold its original kind as well as its original
    // values.
    EXPECT_EQ(Get<Vec2>(1), (Vec2{1, 2})) << what;
    EXPECT_EQ(Get<Vec3>(3), (Vec3{1, 2, 3})) << what;
    EXPECT_EQ(Get<Vec4>(5), (Vec4{1, 2, 3, 4})) << what;
    EXPECT_EQ(Get<Mat4>(6), gfx::MatrixTranslation(1, 2, 3)) << what;
    // Ids 0 and 99 must still be empty, so a failed command never creates its result item.
    EXPECT_EQ(VectorExist(0) + VectorExist(99), 0) << what;
  }
};

// Every case here sets 7801 with no message, matrix commands included. An id of the wrong kind is
// caught before any missing id, as the last two cases show with 99 absent.
TEST_F(VectorChecks, WrongKindReports7801WithoutAMessage) {
  ExpectFailures({
      {"result holds a Vec3", [] { AddVector2(3, 1, 2); }, nullptr, 7801},
      {"matrix given as a vector", [] { NormalizeVector3(3, 6); }, nullptr, 7801},
      {"vector given as a matrix", [] { TransformVectorCoordinates3(3, 4, 1); }, nullptr, 7801},
      {"matrix command, vector operand", [] { MultiplyMatrix(6, 1, 7); }, nullptr, 7801},
      {"look-at eye of two components", [] { BuildLookAtLHMatrix(6, 1, 3, 4); }, nullptr, 7801},
      {"query", [] { EXPECT_EQ(GetXVector2(3), 0.0f); }, nullptr, 7801},
      {"projection of another kind", [] { ProjectVector3(3, 4, 5, 6, 6); }, nullptr, 7801},
      // Every id is kind-checked before any is looked up: the missing result is not reported.
      {"kind before existence", [] { AddVector2(99, 3, 1); }, nullptr, 7801},
      {"kind before existence in copies", [] { CopyVector2(3, 99); }, nullptr, 7801},
  });
}

// The message reads "<command> - <role> does not exist", naming the first missing id in the order
// the command checks roles. In AddVector3(99, 3, 0) both 99 and 0 are missing, yet only the result
// is named. The code is 7801 or 7802 case by case, for example 7801 for the matrix in
// TransformVectorCoordinates3 but 7802 for CopyMatrix.
TEST_F(VectorChecks, MissingItemsAreNamedInRoleOrder) {
  // CopyVector4(99, 0) names the source although 99 is missing too. The next case shows 99 is its
  // destination, so the source role is checked first.
  ExpectFailures({
      {"second argument", [] { AddVector2(1, 99, 2); }, "AddVector2 - vector a does not exist", 7801},
      {"result first", [] { AddVector3(99, 3, 0); }, "AddVector3 - result vector does not exist", 7801},
      {"vector b", [] { SubtractVector3(3, 4, 0); }, "SubtractVector3 - vector b does not exist", 7801},
      {"single vector", [] { EXPECT_EQ(GetXVector2(99), 0.0f); }, "GetXVector2 - vector does not exist", 7801},
      {"w of a Vec4", [] { EXPECT_EQ(GetWVector4(99), 0.0f); }, "GetWVector4 - vector does not exist", 7801},
      {"set", [] { SetVector3(99, 1, 1, 1); }, "SetVector3 - vector does not exist", 7801},
      {"in place", [] { DivideVector4(0, 2); }, "DivideVector4 - vector does not exist", 7801},
      {"copy: source before destination", [] { CopyVector4(99, 0); }, "CopyVector4 - source vector does not exist", 7801},
      {"copy: destination", [] { CopyVector4(99, 5); }, "CopyVector4 - destination vector does not exist", 7801},
      {"normalize source", [] { NormalizeVector3(3, 99); }, "NormalizeVector3 - source vector does not exist", 7801},
      {"bary c", [] { GetBaryCentricCoordinatesVector2(1, 1, 2, 99, 0, 0); },
       "GetBaryCentricCoordinatesVector2 - vector c does not exist", 7801},
      {"spline d", [] { CatmullRomVector3(3, 3, 4, 3, 99, 0); }, "CatmullRomVector3 - vector d does not exist", 7801},
      {"dot", [] { EXPECT_EQ(DotProductVector3(3, 99), 0.0f); }, "DotProductVector3 - vector b does not exist", 7801},
      {"matrix in a vector command", [] { TransformVectorCoordinates3(3, 4, 99); },
       "TransformVectorCoordinates3 - matrix does not exist", 7801},
      {"projection: view before world", [] { ProjectVector3(3, 4, 6, 99, 0); },
       "ProjectVector3 - view matrix does not exist", 7801},
      {"projection: world", [] { ProjectVector3(3, 4, 6, 7, 99); }, "ProjectVector3 - world matrix does not exist", 7801},
      {"matrix b", [] { MultiplyMatrix(6, 7, 99); }, "MultiplyMatrix - matrix b does not exist", 7802},
      {"scaled matrix", [] { MultiplyMatrix(99, 2.0f); }, "MultiplyMatrix - matrix does not exist", 7802},
      {"copy matrix: source", [] { CopyMatrix(99, 0); }, "CopyMatrix - source matrix does not exist", 7802},
      {"copy matrix: destination", [] { CopyMatrix(6, 99); }, "CopyMatrix - destination matrix does not exist", 7802},
      {"inverse", [] { EXPECT_EQ(InverseMatrix(7, 99), 0.0f); }, "InverseMatrix - source matrix does not exist", 7802},
      {"identity test", [] { EXPECT_EQ(IsIdentityMatrix(99), 0); }, "IsIdentityMatrix - matrix does not exist", 7802},
      {"builder", [] { RotateXMatrix(99, 1); }, "RotateXMatrix - matrix does not exist", 7802},
      {"look-at result", [] { BuildLookAtRHMatrix(99, 0, 0, 0); }, "BuildLookAtRHMatrix - result matrix does not exist", 7802},
      {"look-at eye", [] { BuildLookAtLHMatrix(6, 99, 3, 4); }, "BuildLookAtLHMatrix - eye vector does not exist", 7801},
      {"look-at up", [] { BuildLookAtLHMatrix(6, 3, 4, 99); }, "BuildLookAtLHMatrix - up vector does not exist", 7801},
      {"rotation axis", [] { BuildRotationAxisMatrix(6, 99, 1); },
       "BuildRotationAxisMatrix - rotation axis vector does not exist", 7801},
      {"world matrix", [] { GetWorldMatrix(99); }, "GetWorldMatrix - matrix does not exist", 7801},
      {"view matrix", [] { GetViewMatrix(99); }, "GetViewMatrix - matrix does not exist", 7801},
      {"projection matrix", [] { GetProjectionMatrix(99); }, "GetProjectionMatrix - matrix does not exist", 7801},
  });
}

// The accessors other modules call behave like commands: a wrong kind gives 7801 silently, and a
// missing id gives a named message.
TEST_F(VectorChecks, AccessorsCheckLikeCommands) {
  Vec3 v{7, 7, 7};
  EXPECT_FALSE(vectors::GetVector3(&v, 1));  // holds a Vec2
  EXPECT_EQ(errorSlot, 7801);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(vectors::GetVector3(&v, 99));
  EXPECT_EQ(Messages(), std::vector<std::string>{"GetVector3 - vector does not exist"});
  Mat4 m;
  EXPECT_FALSE(vectors::GetMatrix(&m, 99));
  // The box from the GetVector3 failure is still recorded, so only the newest message is compared.
  EXPECT_EQ(Messages().back(), "GetMatrix - matrix does not exist");
  // Neither failed call wrote through the pointer, so v keeps the values it started with.
  EXPECT_EQ(v, (Vec3{7, 7, 7}));
}

// The module constructed and given its error slot, but not yet its core record.
class VectorsBeforeCoreData : public testing::EngineTest {
 protected:
  // Unlike VectorsTest, no module group is constructed: the module gets only its error slot, and
  // PassCoreData is left to the test.
  void SetUp() override {
    EngineTest::SetUp();
    vectors::Constructor();
    vectors::SetErrorHandler(&errorSlot);
  }
  // Destroyed here by hand, since no module group owns it.
  void TearDown() override {
    vectors::Destructor();
    EngineTest::TearDown();
  }
};

// Before PassCoreData, a missing item still shows its message but leaves errorSlot at 0. Kind
// errors set their code at any time.
TEST_F(VectorsBeforeCoreData, MissingItemsSetACodeOnlyOncePassCoreDataRan) {
  CreateVector3(1);
  GetXVector2(1);  // wrong kind: reported whatever the flag
  EXPECT_EQ(errorSlot, 7801);
  errorSlot = 0;
  GetXVector2(2);  // missing: the message, but no code yet
  EXPECT_EQ(errorSlot, 0);
  ASSERT_EQ(platform::window::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::window::RecordedMessageBoxes()[0].text, "GetXVector2 - vector does not exist");

  // Both RefreshD3D calls run after the core data is passed, and the codes checked below hold
  // after them.
  vectors::PassCoreData(&core());
  vectors::RefreshD3D(0);
  vectors::RefreshD3D(1);
  GetXVector2(2);
  EXPECT_EQ(errorSlot, 7801);
  // Ids 3 and 4 were never created, so this matrix command now sets 7802.
  CopyMatrix(3, 4);
  EXPECT_EQ(errorSlot, 7802);
}

// Camera and display hooks, as the camera and display modules will install them.
bool FakeCamera(int camera, Mat4* view, Mat4* projection) {
  // Only camera 0 supplies matrices; any other id returns false with both outputs untouched.
  if (camera != 0) return false;
  *view = gfx::MatrixTranslation(0, 0, 5);
  *projection = gfx::MatrixPerspectiveFovLH(1, 1, 1, 100);
  return true;
}
// A hook that always reports failure, to show that a false return leaves the result matrix as it
// was.
bool NoCamera(int, Mat4*, Mat4*) { return false; }
bool InsetViewport(gfx::Viewport* viewport) {
  *viewport = {10, 20, 100, 50, 0.5f, 1};
  return true;
}

using SceneMatrices = VectorsTest;

// GetWorldMatrix always writes identity over what the id held. View and projection change only
// when a hook returns true for camera 0. None of these paths sets an error code.
TEST_F(SceneMatrices, WorldIsIdentityAndCameraMatricesComeFromCameraZero) {
  Put(1, gfx::MatrixScaling(3, 3, 3));
  GetWorldMatrix(1);
  EXPECT_EQ(Get<Mat4>(1), gfx::MatrixIdentity());

  Put(2, gfx::MatrixScaling(3, 3, 3));
  GetViewMatrix(2);  // no camera module: unchanged
  GetProjectionMatrix(2);
  EXPECT_EQ(Get<Mat4>(2), gfx::MatrixScaling(3, 3, 3));
  vectors::SetCameraMatricesHook(NoCamera);
  GetViewMatrix(2);
  EXPECT_EQ(Get<Mat4>(2), gfx::MatrixScaling(3, 3, 3));

  vectors::SetCameraMatricesHook(FakeCamera);
  GetViewMatrix(2);
  EXPECT_EQ(Get<Mat4>(2), gfx::MatrixTranslation(0, 0, 5));
  GetProjectionMatrix(2);
  EXPECT_EQ(Get<Mat4>(2), gfx::MatrixPerspectiveFovLH(1, 1, 1, 100));
  // The hook is global to the module, so it is cleared here to keep FakeCamera out of later tests.
  vectors::SetCameraMatricesHook(nullptr);
  EXPECT_EQ(errorSlot, 0);
}

// The point (1, 0, 0) lies on the camera's horizontal centre line, so its projected y is the
// viewport's centre. Without a hook that is 480 / 2 = 240; with the inset it is 45.
TEST_F(SceneMatrices, ProjectionUsesTheDeviceViewportOrTheWholeDisplay) {
  const Mat4 view = gfx::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
  const Mat4 projection = gfx::MatrixPerspectiveFovLH(1.2f, 4.0f / 3.0f, 1, 100);
  Put(1, Vec3{});
  Put(2, Vec3{1, 0, 0});
  Put(3, projection);
  Put(4, view);
  Put(5, gfx::MatrixIdentity());
  // Without a viewport hook the projection uses a viewport covering the whole display at this
  // size, with depth 0 to 1.
  core().displayWidth = 640;
  core().displayHeight = 480;
  ProjectVector3(1, 2, 3, 4, 5);
  EXPECT_EQ(Get<Vec3>(1), gfx::Project({1, 0, 0}, {0, 0, 640, 480, 0, 1}, projection, view, gfx::MatrixIdentity()));
  EXPECT_NEAR(GetYVector3(1), 240, 1e-3);

  vectors::SetViewportHook(InsetViewport);
  ProjectVector3(1, 2, 3, 4, 5);
  // Cleared straight away, since the hook stays installed in the module for later tests.
  vectors::SetViewportHook(nullptr);
  EXPECT_EQ(Get<Vec3>(1), gfx::Project({1, 0, 0}, {10, 20, 100, 50, 0.5f, 1}, projection, view, gfx::MatrixIdentity()));
  EXPECT_NEAR(GetYVector3(1), 45, 1e-4);
}

}  // namespace
}  // namespace zarvo
