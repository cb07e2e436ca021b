// The clipboard: Windows-1252 text through the headless clipboard, non-text, and the code-page
// conversions on their own; on a real X server (Xvfb) the same text crosses to and from xclip.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "input/code_page_internal.h"
#include "tests/input/input_fixture.h"
#include "tests/support/xvfb_server.h"

namespace zarvo {
namespace {

namespace pw = platform::window;

std::string Clipboard() {
  char* text = GetClipboard(nullptr);
  std::string copy = text != nullptr ? text : "(no string)";
  FreeResultString(text);
  return copy;
}

TEST(CodePage, Windows1252AndUtf8) {
  struct Case {
    std::string windows1252;
    std::string utf8;
  } cases[] = {
      {"plain ASCII ~", "plain ASCII ~"},
      {"caf\xE9 \xFF\xA0", "caf\xC3\xA9 \xC3\xBF\xC2\xA0"},
      {"\x80 \x8A \x9F \x85", "\xE2\x82\xAC \xC5\xA0 \xC5\xB8 \xE2\x80\xA6"},
      {"\x01\t\n", "\x01\t\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(input::Utf8FromWindows1252(c.windows1252), c.utf8);
    EXPECT_EQ(input::Windows1252FromUtf8(c.utf8), c.windows1252);
  }
  // Bytes the code page leaves undefined, and characters it lacks, become "?".
  EXPECT_EQ(input::Utf8FromWindows1252("\x81\x8D\x8F\x90\x9D"), "?????");
  EXPECT_EQ(input::Windows1252FromUtf8("\xE4\xB8\xAD \xF0\x9F\x98\x80 \xC2\x81"), "? ? ?");
  // Malformed UTF-8: each byte that starts no character is one "?".
  struct Malformed {
    const char* utf8;
    const char* windows1252;
  } malformed[] = {
      {"\xC3", "?"},              // cut short
      {"\xC3(", "?("},            // a lead byte without its continuation
      {"\x80\xBF", "??"},         // continuations alone
      {"\xC0\xAF", "??"},         // an overlong "/"
      {"\xED\xA0\x80", "???"},    // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
      {"\xFE\xFF", "??"},
  };
  for (const Malformed& m : malformed) EXPECT_EQ(input::Windows1252FromUtf8(m.utf8), m.windows1252) << m.utf8;
}

TEST(CodePage, EveryDefinedByteRoundTrips) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    EXPECT_EQ(input::Windows1252FromUtf8(input::Utf8FromWindows1252(byte)), undefined ? "?" : byte) << b;
  }
}

class ClipboardTest : public testing::InputTest {};

TEST_F(ClipboardTest, TextGoesOutAsUtf8AndComesBackInTheCodePage) {
  EXPECT_EQ(WriteToClipboard("caf\xE9 \x80 5"), 1);
  EXPECT_EQ(pw::ClipboardText(), std::optional<std::string>("caf\xC3\xA9 \xE2\x82\xAC 5"));
  EXPECT_EQ(Clipboard(), "caf\xE9 \x80 5");
  pw::SetClipboardText("\xE4\xB8\xAD\xE6\x96\x87 text");
  EXPECT_EQ(Clipboard(), "?? text");
  EXPECT_EQ(WriteToClipboard(nullptr), 1);
  EXPECT_EQ(Clipboard(), "");
  const std::string large(65536, 'L');
  EXPECT_EQ(WriteToClipboard(large.c_str()), 1);
  EXPECT_EQ(Clipboard(), large);
}

TEST_F(ClipboardTest, AClipboardWithoutTextGivesNoString) {
  WriteToClipboard("something");
  pw::PutHeadlessClipboardNonText();
  char* previous = GetClipboard(nullptr);
  EXPECT_EQ(previous, nullptr);
  char* kept = EntryBuffer(nullptr);  // a previous result is freed even when no string comes back
  EXPECT_EQ(GetClipboard(kept), nullptr);
}

// ---- A real X server ------------------------------------------------------------------------------

class XvfbClipboard : public testing::XvfbTest {
 protected:
  void SetUp() override {
    if (!testing::OnPath("xclip")) GTEST_SKIP() << "xclip is not installed";
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(OpenDisplay(1, 640, 480, 32, nullptr, "Zarvo clipboard test"), 0);
  }
  // Runs a shell command while the engine pumps its window (which answers xclip's requests).
  std::string RunPumping(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "(popen failed)";
    const int fd = fileno(pipe);
    std::string output;
    for (int i = 0; i < 500; ++i) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(fd, &ready);
      timeval none{0, 0};
      if (select(fd + 1, &ready, nullptr, nullptr, &none) > 0) {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      Wait(10);
    }
    pclose(pipe);
    return output;
  }
};

TEST_F(XvfbClipboard, TextCrossesToAndFromAnotherProgramAsUtf8) {
  ASSERT_EQ(pw::BackendName(), "sdl");
  ASSERT_EQ(WriteToClipboard("na\xEFve \x80 caf\xE9"), 1);
  const std::string xclip = "xclip -selection clipboard -display " + server.display();
  EXPECT_EQ(RunPumping(xclip + " -o"), "na\xC3\xAFve \xE2\x82\xAC caf\xC3\xA9");

  const std::string offer = "printf 'r\\303\\251sum\\303\\251 \\342\\202\\254 \\344\\270\\255' | " + xclip + " -i";
  ASSERT_EQ(std::system(offer.c_str()), 0);
  // xclip's background process takes the clipboard a moment after the command returns.
  std::string taken = Clipboard();
  for (int i = 0; i < 200 && taken == "na\xEFve \x80 caf\xE9"; ++i) {
    Wait(10);
    taken = Clipboard();
  }
  EXPECT_EQ(taken, "r\xE9sum\xE9 \x80 ?");
  WriteToClipboard("done");  // taking the clipboard back lets xclip end
}

}  // namespace
}  // namespace zarvo
