// A running engine on the headless window, brought up by OpenDisplay as a program brings it up
// (the text module constructed in the early group, then "Fixedsys" in character set 0), with
// helpers to draw on a cleared screen and read the picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/message_box.h"
#include "tests/support/display_fixture.h"
#include "text/text.h"
#include "text/text_internal.h"

namespace zarvo::testing {

namespace gfx = platform::gfx;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The fixed font's cell, and the quad each glyph is drawn as: the cell and one texel more.
constexpr int kFixedAdvance = 8;
constexpr int kFixedHeight = 15;
constexpr int kQuadWidth = kFixedAdvance + 1;
constexpr int kQuadHeight = kFixedHeight + 1;

class TextTest : public DisplayTest {
 protected:
  void SetUp() override { StartOn(gfx::HeadlessAdapterConfig()); }

  // Opens the 640 x 480 display on an adapter of this configuration.
  void StartOn(gfx::AdapterConfig config) {
    DisplayTest::SetUp();
    ASSERT_EQ(Open(1, kScreenWidth, kScreenHeight, 32, std::move(config)), 0);
    ASSERT_NE(device(), nullptr);
  }

  // Clears the render surface, and nothing else (the text cursor stays).
  void Clear(std::uint32_t colour) { device()->clear(0, nullptr, gfx::clear::Target, 0xFF000000 | colour, 0, 0); }

  // The picture a drawing makes on a cleared screen.
  template <class Draw>
  Picture Drawn(std::uint32_t background, Draw draw) {
    Clear(background);
    draw();
    return snapshot();
  }

  std::uint64_t DrawCalls() { return device()->drawCallCount(); }

  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : platform::window::RecordedMessageBoxes()) texts.push_back(box.text);
    return texts;
  }
};

}  // namespace zarvo::testing
