// A running vectors module on a fresh engine, with helpers that put values into the store and
// read them back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/modules.h"
#include "platform/gfxutil/maths.h"
#include "platform/window/message_box.h"
#include "tests/support/engine_fixture.h"
#include "vectors/store_internal.h"
#include "vectors/vectors.h"
#include "vectors/vectors_internal.h"

namespace zarvo::testing {

namespace gfx = platform::gfxutil;

class VectorsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    core::Modules()[core::Module::Cameras] = {};  // the tests install camera hooks of their own
    core::ConstructSecondGroup();                  // wires the vectors module as start-up does
  }

  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : platform::window::RecordedMessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  // Creates the item of the value's kind under `id` and stores `value` in it.
  template <class T>
  static void Put(int id, const T& value) {
    if constexpr (std::is_same_v<T, gfx::Vec2>) CreateVector2(id);
    if constexpr (std::is_same_v<T, gfx::Vec3>) CreateVector3(id);
    if constexpr (std::is_same_v<T, gfx::Vec4>) CreateVector4(id);
    if constexpr (std::is_same_v<T, gfx::Mat4>) CreateMatrix(id);
    std::memcpy(static_cast<void*>(vectors::FindBlock(id)), &value, sizeof value);
  }

  // The value under `id` through the accessors other modules use.
  template <class T>
  static T Get(int id) {
    T value;
    bool found = false;
    if constexpr (std::is_same_v<T, gfx::Vec2>) found = vectors::GetVector2(&value, id);
    if constexpr (std::is_same_v<T, gfx::Vec3>) found = vectors::GetVector3(&value, id);
    if constexpr (std::is_same_v<T, gfx::Vec4>) found = vectors::GetVector4(&value, id);
    if constexpr (std::is_same_v<T, gfx::Mat4>) found = vectors::GetMatrix(&value, id);
    EXPECT_TRUE(found) << "id " << id;
    return value;
  }
};

}  // namespace zarvo::testing
