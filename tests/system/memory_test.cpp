// Memory figures in megabytes, rounded up: the machine's from the kernel's texts, and the
// graphics adapter's.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "platform/os/memory.h"
#include "system/system.h"
#include "tests/support/display_fixture.h"

namespace zarvo {
namespace {

namespace os = platform::os;

// ParseMemAvailable reads only a line that starts with "MemAvailable:" and ends in "kB", and
// multiplies its number by 1024 to get bytes.
TEST(Meminfo, AvailableMemoryIsReadFromItsLine) {
  struct Case {
    const char* text;
    // nullopt means the text gives no usable figure.
    std::optional<std::uint64_t> bytes;
  } cases[] = {
      {"MemTotal:       16318412 kB\nMemFree:         1234 kB\nMemAvailable:    8123456 kB\nBuffers: 1 kB\n",
       8123456ull * 1024},
      {"MemAvailable: 0 kB", 0},
      {"MemAvailable:99999999999999999999999 kB\n", UINT64_MAX},  // saturates
      {"MemTotal: 5 kB\nMemFree: 4 kB\n", std::nullopt},           // kernels before 3.14
      {"MemAvailable: twelve kB\n", std::nullopt},
      {"MemAvailable: 12\n", std::nullopt},
      {"MemAvailable: 12 MB\n", std::nullopt},
      {" MemAvailable: 12 kB\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(os::ParseMemAvailable(c.text), c.bytes) << c.text;
}

class MemoryTest : public testing::DisplayTest {
 protected:
  // The override is cleared so later tests read the machine's real figures.
  void TearDown() override {
    os::OverrideMemoryStatus(std::nullopt);
    DisplayTest::TearDown();
  }
};

// Bytes are divided by 1048576 and rounded up, so 1048577 gives 2. One byte past 2147483647 MiB
// rounds to 2^31, which is clamped to INT_MAX.
TEST_F(MemoryTest, MegabytesAreRoundedUpAndKeptWithinAnInt) {
  struct Case {
    std::uint64_t bytes;
    int megabytes;
  } cases[] = {
      {0, 0},
      {1, 1},
      {1048576, 1},
      {1048577, 2},
      {1073741824, 1024},
      {1073741825, 1025},
      {2147483647ull * 1048576, INT_MAX},
      {2147483647ull * 1048576 + 1, INT_MAX},
      {UINT64_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    // Available is set to half the total so that it must never come out above it.
    os::OverrideMemoryStatus(os::MemoryStatus{c.bytes, c.bytes / 2});
    EXPECT_EQ(TotalMemory(), c.megabytes) << c.bytes;
    EXPECT_LE(AvailableMemory(), TotalMemory()) << c.bytes;
  }
  os::OverrideMemoryStatus(os::MemoryStatus{8ull << 30, 3ull << 30});
  EXPECT_EQ(TotalMemory(), 8192);
  EXPECT_EQ(AvailableMemory(), 3072);
}

TEST_F(MemoryTest, TheMachineHasSomeMemory) {
  EXPECT_GT(TotalMemory(), 0);
  EXPECT_GT(AvailableMemory(), 0);
  EXPECT_LE(AvailableMemory(), TotalMemory());
}

// The software adapter reports the machine's total and not its available memory: 3 GiB gives 3072,
// not 1024.
TEST_F(MemoryTest, TheSoftwareAdapterDrawsInTheMachinesMemory) {
  EXPECT_EQ(DisplayMemory(), 0);  // no adapter yet
  os::OverrideMemoryStatus(os::MemoryStatus{3ull << 30, 1ull << 30});
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(DisplayMemory(), 3072);
}

TEST_F(MemoryTest, AnAdapterWithMemoryOfItsOwn) {
  platform::gfx::AdapterConfig config = platform::gfx::HeadlessAdapterConfig();
  // 256 MiB and one byte rounds up to 257.
  config.memoryBytes = (256ull << 20) + 1;
  ASSERT_EQ(Open(1, 640, 480, 32, config), 0);
  EXPECT_EQ(DisplayMemory(), 257);
}

}  // namespace
}  // namespace zarvo
