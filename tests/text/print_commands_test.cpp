// Print commands: what they hand to the core's print service, the cursor and the home clear.
#include <cstdint>
#include <string>
#include <vector>

#include "core/modules.h"
#include "tests/support/engine_fixture.h"
#include "text/text.h"

namespace zarvo {
namespace {

// This is a function-local static so that the captureless print callback can reach it.
std::vector<std::string>& Printed() {
  static std::vector<std::string> printed;
  return printed;
}

class PrintCommands : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Printed().clear();
    // Each printed text is tagged with whether the service was asked to end the line.
    core().printText = [](const char* text, std::uint8_t newline) {
      Printed().push_back(std::string(text) + (newline != 0 ? "|newline" : "|inline"));
    };
  }
};

// Print(nullptr) and PrintLine both hand over empty text with a newline. Floats are formatted with
// "%g", so 1.0e10f becomes "1e+10".
TEST_F(PrintCommands, TextAndNumbers) {
  Print("Hello");
  PrintInline("Hi");
  Print(nullptr);
  PrintLine();
  PrintNumber(INT64_MIN);
  PrintNumberInline(1234567890123LL);
  PrintFloat(0.1f);          // "%g" of the single-precision value
  PrintFloatInline(1.0e10f);
  PrintFloat(-2.5f);
  const std::vector<std::string> expected = {"Hello|newline", "Hi|inline", "|newline", "|newline",
                                             "-9223372036854775808|newline", "1234567890123|inline",
                                             "0.1|newline", "1e+10|inline", "-2.5|newline"};
  EXPECT_EQ(Printed(), expected);
}

// With no print service set, the commands hand nothing over and must not fail.
TEST_F(PrintCommands, NothingHappensWithoutThePrintService) {
  core().printText = nullptr;
  Print("lost");
  PrintNumber(1);
  EXPECT_TRUE(Printed().empty());
}

TEST_F(PrintCommands, CursorAndHome) {
  SetTextCursor(40, 96);
  EXPECT_EQ(core().cursorX, 40);
  EXPECT_EQ(core().cursorY, 96);
  static std::vector<int> cleared;
  cleared.clear();
  core::Modules().display.clearScreen = [](int r, int g, int b) { cleared = {r, g, b}; };
  // ClearScreenHome clears to black (0, 0, 0) and puts the cursor back at 0, 0.
  ClearScreenHome();
  EXPECT_EQ(cleared, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(core().cursorX, 0);
  EXPECT_EQ(core().cursorY, 0);
}

}  // namespace
}  // namespace zarvo
