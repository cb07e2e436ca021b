/*
 * Checks result strings. MakeResultString copies text into a block from the record's memory
 * service and frees the previous result given to it. FreeResultString releases a result.
 * CountingMemory passes calls to the default service while counting allocations and frees.
 */
#include "core/result_string.h"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"

namespace zarvo {
namespace {

using ResultStrings = testing::EngineTest;

int g_allocations = 0;
int g_frees = 0;
void CountingMemory(void** block, std::size_t size) {
  (size > 0 ? g_allocations : g_frees)++;
  CoreMemoryService(block, size);
}
TEST_F(ResultStrings, PreviousResultIsFreedThroughTheMemoryService) {
  core().memoryService = CountingMemory;
  g_allocations = g_frees = 0;
  char* first = MakeResultString(nullptr, "05/14/26");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "05/14/26");
  // Replacing first frees it and allocates the empty result. The final free brings the totals to
  // two allocations and two frees.
  char* second = MakeResultString(first, "");
  EXPECT_STREQ(second, "");
  FreeResultString(second);
  EXPECT_EQ(g_allocations, 2);
  EXPECT_EQ(g_frees, 2);
}

TEST_F(ResultStrings, FailedAllocationGivesNullNotAWriteThroughNull) {
  char* previous = MakeResultString(nullptr, "old");
  core().memoryService = testing::FailingMemoryService;
  // When the allocation fails, the call returns null rather than a string.
  EXPECT_EQ(MakeResultString(previous, "new"), nullptr);
}

TEST_F(ResultStrings, EmbeddedBytesAreCopiedWhole) {
  // The length is taken from the string_view, so the embedded zero does not cut the copy short,
  // and a terminator follows the three bytes.
  char* s = MakeResultString(nullptr, std::string_view("a\0b", 3));
  EXPECT_EQ(s[0], 'a');
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(s[2], 'b');
  EXPECT_EQ(s[3], 0);
  FreeResultString(s);
  FreeResultString(nullptr);
}

}  // namespace
}  // namespace zarvo
