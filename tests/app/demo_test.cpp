// The demo program as a user runs it: headless with an input script and ZARVO_CAPTURE, and in a
// real window on an X server. The picture is checked at points that follow from the drawing
// commands: lines cover their start but not their end pixel, circles follow the midpoint walk.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/font/font.h"
#include "platform/gfxutil/image_io.h"
#include "tests/support/display_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"
#include "text/text.h"

extern char** environ;

namespace zarvo {
namespace {

namespace gu = platform::gfxutil;
using Environment = std::map<std::string, std::string>;

constexpr std::uint32_t kSilver = 0xC0C0C0, kPurple = 0x800080, kBlue = 0x0000FF, kGreen = 0x00FF00,
                        kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0x000000;

// Starts the demo with these variables changed (an empty value removes the variable).
pid_t StartDemo(const Environment& changes) {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (!changes.count(entry.substr(0, entry.find('=')))) entries.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) entries.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(ZARVO_DEMO_PATH), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, ZARVO_DEMO_PATH, nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

// The demo's exit code, or -1 when it did not end by itself within the time (it is then ended).
int WaitForExit(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunHeadless(const std::string& script, const std::string& capture = "") {
  pid_t pid = StartDemo({{"ZARVO_VIDEO", "headless"}, {"ZARVO_INPUT", script}, {"ZARVO_CAPTURE", capture}});
  return pid > 0 ? WaitForExit(pid) : -1;
}

// A point of the picture and the colour it must have.
struct Expected {
  int x, y;
  std::uint32_t colour;
  const char* what;
};

const Expected kPicture[] = {
    {50, 50, kSilver, "background"},        {600, 450, kSilver, "background"},
    {300, 350, kSilver, "between the legs"}, {300, 125, kSilver, "inside the head"},
    {300, 100, kPurple, "head, top"},        {200, 100, kPurple, "head, corner (a line's start)"},
    {400, 150, kPurple, "head, right"},      {300, 200, kPurple, "head, bottom"},
    {225, 250, kPurple, "body"},             {175, 230, kPurple, "left arm"},
    {250, 350, kPurple, "left leg"},         {300, 160, kBlue, "nose"},
    {307, 170, kBlue, "nose"},               {300, 180, kGreen, "mouth, top"},
    {300, 190, kGreen, "mouth, bottom"},     {275, 185, kGreen, "mouth, left"},
    {325, 185, kGreen, "mouth, right"},      {265, 150, kRed, "left eye, radius 15"},
    {250, 135, kRed, "left eye, radius 15"}, {255, 150, kRed, "left eye, radius 5"},
    {250, 155, kRed, "left eye, radius 5"},  {335, 150, kRed, "right eye, radius 15"},
    {345, 150, kRed, "right eye, radius 5"}, {250, 150, kSilver, "left eye, centre"},
    // Dots at the ends of lines, where no line reaches: only the white dots touch them.
    {400, 200, kWhite, "dot at the head's corner"},  {315, 170, kWhite, "dot at the nose's end"},
    {325, 190, kWhite, "dot at the mouth's corner"}, {375, 300, kWhite, "dot at the body's corner"},
};

// The greeting as the text module lays it out in the font OpenDisplay selects ("Fixedsys", 8 x 15
// cells): TextWidth wide and TextHeight tall, centred on x = 300 with its top at y = 250, each
// character in a cell as wide as TextWidth says.
class Greeting {
 public:
  static constexpr const char* kText = "Greetings Human!";

  // Measured with the text module of an engine that is up.
  Greeting() : top_(250), bottom_(250 + TextHeight(kText)), font_(platform::font::CreateFont({"Fixedsys", 12})) {
    const int width = TextWidth(kText);
    left_ = 300 - width / 2;
    right_ = left_ + width;
    glyphs_.assign(static_cast<std::size_t>(width) * (bottom_ - top_), platform::font::kGlyphOff);
    const std::string text = kText;
    for (std::size_t i = 0; i < text.size() && font_ != nullptr; ++i) {
      const int cellLeft = TextWidth(text.substr(0, i).c_str()), cellWidth = TextWidth(text.substr(i, 1).c_str());
      // The font's own drawing of the character, as a cell of the glyph texture holds it.
      const platform::font::PixelBuffer32 cell{reinterpret_cast<std::uint8_t*>(&glyphs_[cellLeft]), width * 4,
                                               cellWidth, bottom_ - top_};
      font_->DrawCharacterCell(static_cast<std::uint8_t>(text[i]), cell, 0, 0);
    }
  }

  bool fontFound() const { return font_ != nullptr; }
  int width() const { return right_ - left_; }
  int height() const { return bottom_ - top_; }
  bool contains(int x, int y) const { return x >= left_ && x < right_ && y >= top_ && y < bottom_; }
  // Whether the font puts ink at screen pixel (x, y) of the box.
  bool ink(int x, int y) const {
    return contains(x, y) && glyphs_[static_cast<std::size_t>(y - top_) * width() + (x - left_)] == platform::font::kGlyphOn;
  }

 private:
  int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  std::shared_ptr<const platform::font::Font> font_;
  std::vector<std::uint32_t> glyphs_;  // the box's pixels as the font draws the characters
};

// The demo's picture, with the greeting measured in an engine brought up here as the demo
// brings up its own.
class DemoTest : public testing::DisplayTest {};

TEST_F(DemoTest, HeadlessItDrawsTheRobotWaitsForAKeyAndEndsWithZero) {
  ASSERT_EQ(Open(), 0);
  const Greeting greeting;
  ASSERT_TRUE(greeting.fontFound());
  ASSERT_EQ(greeting.width(), 16 * 8);  // 16 cells of the fixed font
  ASSERT_EQ(greeting.height(), 15);

  testing::TempFolder folder;
  const std::string capture = folder / "demo.png";
  ASSERT_EQ(RunHeadless("400:key=space", capture), 0);

  gu::Image picture;
  const gu::Status decoded = gu::DecodeImageFile(capture, {}, picture);
  ASSERT_TRUE(decoded) << decoded.message();
  ASSERT_EQ(picture.width(), 640);
  ASSERT_EQ(picture.height(), 480);
  const gu::ConstSurfaceView view = std::as_const(picture).view();
  auto pixel = [&](int x, int y) {
    std::uint32_t argb;
    std::memcpy(&argb, view.bits + y * view.pitch + x * 4, 4);
    return argb & 0xFFFFFF;
  };
  for (const Expected& e : kPicture) {
    EXPECT_EQ(pixel(e.x, e.y), e.colour) << e.what << " at " << e.x << ", " << e.y;
  }

  // The greeting: black glyph pixels in its box, exactly where the font draws the characters
  // in their cells, and none outside the box. No part of the figure reaches into the box, so
  // the rest of it is silver.
  int glyphPixels = 0, wrong = 0, blackOutside = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint32_t p = pixel(x, y);
      if (!greeting.contains(x, y)) {
        blackOutside += p == kBlack ? 1 : 0;
        continue;
      }
      glyphPixels += greeting.ink(x, y) ? 1 : 0;
      wrong += p != (greeting.ink(x, y) ? kBlack : kSilver) ? 1 : 0;
    }
  }
  EXPECT_GT(glyphPixels, 100);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(blackOutside, 0);
}

TEST(Demo, ClosingTheWindowOrEscapeEndsTheWaitWithZero) {
  EXPECT_EQ(RunHeadless("300:close"), 0);
  EXPECT_EQ(RunHeadless("300:key=escape"), 0);
}

TEST(Demo, ACaptureThatCannotBeWrittenIsReportedAndTheProgramStillEndsWithZero) {
  testing::TempFolder folder;
  // The capture cannot be written into a folder that does not exist.
  EXPECT_EQ(RunHeadless("300:key=space", folder / "missing/demo.png"), 0);
}

// ---- A real window ------------------------------------------------------------------------------

// Runs a command and returns what it printed; empty when it failed.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  return pclose(pipe) == 0 ? out : std::string();
}

int GeometryValue(const std::string& shell, const char* name) {
  const std::string key = std::string(name) + "=";
  const std::size_t at = shell.find(key);
  return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + key.size());
}

TEST(Demo, InARealWindowItShowsTheRobotAndEndsOnAKey) {
  if (!testing::OnPath("Xvfb") || !testing::OnPath("xdotool") || !testing::OnPath("xwd")) {
    GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
  }
  testing::XvfbServer server;
  ASSERT_TRUE(server.start());
  const std::string display = "DISPLAY=" + server.display() + " ";
  testing::TempFolder folder;
  const std::string suppressions = folder.write("leaks.txt", testing::kSystemLibraryLeaks);
  pid_t pid = StartDemo({{"ZARVO_VIDEO", "sdl"},
                         {"DISPLAY", server.display()},
                         {"ZARVO_INPUT", ""},
                         {"LSAN_OPTIONS", "suppressions=" + suppressions + ":print_suppressions=0"}});
  ASSERT_GT(pid, 0);

  // The window appears with its title.
  std::string window;
  for (int i = 0; i < 200 && window.empty(); ++i) {
    window = Output(display + "xdotool search --name '^Mekora$' 2>/dev/null");
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(window.empty()) << "no window titled Mekora";
  window = window.substr(0, window.find('\n'));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // frames reach the window

  const std::string geometry = Output(display + "xdotool getwindowgeometry --shell " + window);
  const int left = GeometryValue(geometry, "X"), top = GeometryValue(geometry, "Y");
  EXPECT_EQ(GeometryValue(geometry, "WIDTH"), 640);
  EXPECT_EQ(GeometryValue(geometry, "HEIGHT"), 480);
  for (const Expected& e : kPicture) {
    EXPECT_EQ(testing::RootPixel(server.display(), left + e.x, top + e.y), static_cast<long>(e.colour))
        << e.what << " at " << e.x << ", " << e.y;
  }

  // The key is held for a while, as a person holds it: a press and release that both arrive
  // within one pass of the message pump leave no key for WaitKey to see.
  Output(display + "xdotool windowfocus --sync " + window + " keydown space sleep 0.2 keyup space");
  EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0);
}

}  // namespace
}  // namespace zarvo
