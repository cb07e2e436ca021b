// A software device set up for transformed drawing: a 64 x 64 target with a depth-stencil
// buffer, helpers for cameras, lights, materials and the vertex layouts the engine's meshes use.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

#include "platform/gfxutil/maths.h"
#include "tests/gfx/device_fixture.h"

namespace zarvo::platform::gfx::testing {

using gfxutil::Mat4;
using gfxutil::Vec3;

// Position, normal, diffuse colour and one texture set (format 0x152, as terrain and meshes).
struct LitVertex {
  float x, y, z, nx, ny, nz;
  std::uint32_t colour;
  float u, v;
};
constexpr std::uint32_t kLitFvf = fvf::Xyz | fvf::Normal | fvf::Diffuse | (1u << fvf::TexCountShift);
// Position and normal only (format 0x12): lighting takes every colour from the material.
struct NormalVertex {
  float x, y, z, nx, ny, nz;
};
constexpr std::uint32_t kNormalFvf = fvf::Xyz | fvf::Normal;
// Position and colour (format 0x42, as particles).
struct ColourPoint {
  float x, y, z;
  std::uint32_t colour;
};
constexpr std::uint32_t kColourPointFvf = fvf::Xyz | fvf::Diffuse;

constexpr float kPi = 3.14159265f;

inline ColourValue Grey(float v) { return {v, v, v, 1}; }

// Channel `shift` of an ARGB colour.
inline int ChannelOf(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// A cube of edge 2 around the origin as a triangle list, clockwise seen from outside, each face
// with its normal and texture corners; `shaded` gives the corners colours of their own (else
// white).
inline std::vector<LitVertex> Cube(bool shaded = false) {
  std::vector<LitVertex> out;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) {
    const Vec3 n = normals[f];
    const Vec3 a = n.y != 0 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 b = gfxutil::Cross(n, a);
    LitVertex corner[4];
    const float at[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
      const Vec3 p = n + b * at[i][0] + a * at[i][1];
      const auto shade = static_cast<std::uint32_t>(0x40 + 0x30 * i + 0x08 * f);
      const std::uint32_t colour = shaded ? 0x80000000u | shade << 16 | (0xFF - shade) << 8 | 0x90 : 0xFFFFFFFF;
      corner[i] = {p.x, p.y, p.z, n.x, n.y, n.z, colour, (at[i][0] + 1) * 1.5f, (1 - at[i][1]) * 1.5f};
    }
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(corner[i]);
  }
  return out;
}

class SceneTest : public ::testing::Test, public DeviceRig {
 protected:
  void SetUp() override {
    makeDevice(Format::X8R8G8B8, true, 64, 64);
    device->setRenderState(rs::CullMode, static_cast<std::uint32_t>(Cull::None));
    device->setRenderState(rs::Lighting, 0);
    orthographic();
    clear();
  }

  void clear(std::uint32_t colour = 0xFF000000) {
    ASSERT_EQ(device->clear(0, nullptr, clear::Target | clear::ZBuffer | clear::Stencil, colour, 1.0f, 0),
              Result::Ok);
  }

  // One world unit per pixel: world (x, y) at pixel (32 + x, 32 - y), looking down +z from the
  // origin, depth 0.1 .. 100.
  void orthographic() {
    device->setTransform(TransformType::View, gfxutil::MatrixIdentity());
    device->setTransform(TransformType::Projection, gfxutil::MatrixOrthoLH(64, 64, 0.1f, 100));
  }
  // A 90-degree perspective from the origin down +z, near 1, far 100.
  void perspective() {
    device->setTransform(TransformType::View, gfxutil::MatrixIdentity());
    device->setTransform(TransformType::Projection, gfxutil::MatrixPerspectiveFovLH(kPi / 2, 1, 1, 100));
  }

  void material(ColourValue diffuse, ColourValue ambient = {}, ColourValue specular = {}, ColourValue emissive = {},
                float power = 0) {
    device->setMaterial({diffuse, ambient, specular, emissive, power});
  }
  void light(std::uint32_t index, const Light& l) {
    ASSERT_EQ(device->setLight(index, l), Result::Ok);
    ASSERT_EQ(device->lightEnable(index, true), Result::Ok);
  }

  template <class V>
  Result draw(PrimitiveType type, std::uint32_t fvfCode, const std::vector<V>& v, std::uint32_t count) {
    device->setFvf(fvfCode);
    return device->drawPrimitiveUp(type, count, v.data(), sizeof(V));
  }
  // A quad facing -z at depth z from (x0, y0) to (x1, y1), as a strip.
  std::vector<LitVertex> quad(float x0, float y0, float x1, float y1, float z, std::uint32_t colour = 0xFFFFFFFF) {
    return {{x0, y1, z, 0, 0, -1, colour, 0, 0},
            {x1, y1, z, 0, 0, -1, colour, 1, 0},
            {x0, y0, z, 0, 0, -1, colour, 0, 1},
            {x1, y0, z, 0, 0, -1, colour, 1, 1}};
  }
  Result drawQuad(float x0, float y0, float x1, float y1, float z, std::uint32_t colour = 0xFFFFFFFF) {
    return draw(PrimitiveType::TriangleStrip, kLitFvf, quad(x0, y0, x1, y1, z, colour), 2);
  }
  // The pixel of world point (x, y) under the orthographic camera.
  std::uint32_t at(float x, float y) { return pixel(static_cast<int>(32 + x), static_cast<int>(32 - y)) & 0xFFFFFF; }
};

// Channels within `tolerance` of each other (red, green, blue).
inline ::testing::AssertionResult Near(std::uint32_t got, std::uint32_t want, int tolerance = 1) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(ChannelOf(got, shift) - ChannelOf(want, shift)) > tolerance) {
      std::ostringstream text;
      text << std::hex << "got 0x" << got << ", want 0x" << want;
      return ::testing::AssertionFailure() << text.str();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zarvo::platform::gfx::testing
