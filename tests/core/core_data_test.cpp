/*
 * Checks the engine's shared core record on the EngineTest fixture, whose core() is the record
 * GetCoreData returns. InitCoreData resets the record to its defaults and clears everything else.
 * The error-handler setter stores one slot where both the record and the core can read it. The
 * cursor setter ignores indices outside its range. The checklist grows its entry array and each
 * entry's string through the record's memory service, and it reports false without changing
 * anything when that service fails.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/core.h"
#include "core/core_internal.h"
#include "tests/support/engine_fixture.h"

namespace zarvo {
namespace {

using CoreRecord = testing::EngineTest;

TEST_F(CoreRecord, InitCoreDataSetsTheDefaultsAndClearsTheRest) {
  // A plain field, a module flag and the root folder are set to non-zero values first, so the
  // checks below show that InitCoreData clears fields it gives no default to.
  core().windowWidth = 99;
  core().moduleConstructed[kFlagText] = 1;
  std::strcpy(core().rootFolder, "/somewhere");
  InitCoreData();

  EXPECT_EQ(core().inkColour, 0xFFFFFFFFu);
  EXPECT_EQ(core().paperColour, 0u);
  EXPECT_EQ(core().mouseVisible, 1);
  EXPECT_EQ(core().escapeQuits, 1);
  EXPECT_EQ(core().cameraLoopCount, 1);
  EXPECT_EQ(core().systemKeysOn, 0);
  EXPECT_EQ(core().windowWidth, 0);
  EXPECT_EQ(core().moduleConstructed[kFlagText], 0);
  EXPECT_EQ(core().rootFolder[0], 0);
  EXPECT_EQ(core().memoryService, nullptr);  // OpenDisplay fills the services
  EXPECT_EQ(core().checklist, nullptr);
  // GetCoreData hands out the address of the same record the fixture exposes, not a copy.
  EXPECT_EQ(GetCoreData(), &core());
}

TEST_F(CoreRecord, SetCoreErrorHandlerStoresTheSlotInBothPlaces) {
  std::int32_t other = 0;
  SetCoreErrorHandler(&other);
  // The slot must be the same address in the record and in the core's own pointer, so readers of
  // either one see the same code.
  EXPECT_EQ(core().errorSlot, &other);
  EXPECT_EQ(core::ErrorPointer(), &other);
}

// Pointer-carrying fields keep whole addresses in a 64-bit build.
TEST_F(CoreRecord, PointerFieldsArePointerSized) {
  // These compile-time checks require each field to be exactly pointer-sized, so a 64-bit address
  // fits whole.
  static_assert(sizeof(CoreData::errorSlot) == sizeof(void*));
  static_assert(sizeof(CoreData::window) == sizeof(void*));
  static_assert(sizeof(CoreData::renderSurface) == sizeof(void*));
  static_assert(sizeof(ChecklistEntry::string) == sizeof(void*));
  static_assert(sizeof(CoreData::libraryTable) == sizeof(void*));
  // A real stack address is written and read back to show that the field keeps every bit of it.
  int marker = 0;
  core().views = &marker;
  EXPECT_EQ(core().views, &marker);
}

TEST_F(CoreRecord, CursorSelectionKeepsTheCurrentChoiceOutsideTheRange) {
  struct Case {
    int index;
    int expected;
  };
  // The test starts from a known choice of 5. Tracing the cases: 32 and -1 keep 5; then 1, 31 and
  // 0 each become current. The accepted range is therefore 0 to 31 inclusive.
  SetCursorService(5);
  for (Case c : {Case{32, 5}, Case{-1, 5}, Case{1, 1}, Case{31, 31}, Case{0, 0}}) {
    SetCursorService(c.index);
    EXPECT_EQ(core::CurrentCursorIndex(), c.expected) << "setCursor(" << c.index << ")";
  }
}

// ---- Checklist ----------------------------------------------------------------------------

TEST_F(CoreRecord, FirstChecklistEntryMakesTwoHundredFiftySixEmptyEntries) {
  // Asking for entry 0 with size 1 allocates all 256 entries at once. Each one has an empty string
  // of capacity 2 and zeroed values.
  ASSERT_TRUE(EnsureChecklistEntry(0, 1));
  EXPECT_EQ(core().checklistCapacity, 256);
  for (int i = 0; i < 256; ++i) {
    const ChecklistEntry& e = core().checklist[i];
    ASSERT_NE(e.string, nullptr);
    EXPECT_EQ(e.string[0], 0);
    EXPECT_EQ(e.stringCapacity, 2);
    EXPECT_EQ(e.values[0] | e.values[1] | e.values[2] | e.values[3], 0);
  }
}

TEST_F(CoreRecord, ChecklistDoublesOnlyWhenTheIndexPassesCapacityMinusTwo) {
  // Index 253 fits in 256 entries. Index 254, which is 256 - 2, is the first to double the array
  // to 512, so growth starts when the index reaches capacity minus two.
  ASSERT_TRUE(EnsureChecklistEntry(253, 4));
  EXPECT_EQ(core().checklistCapacity, 256);
  ASSERT_TRUE(EnsureChecklistEntry(254, 4));
  EXPECT_EQ(core().checklistCapacity, 512);
}

TEST_F(CoreRecord, ChecklistGrowthKeepsWholeEntriesAndEmptiesNewOnes) {
  // Every field of entry 3 is filled, including reserved, so the copy made during growth can be
  // checked field by field.
  ASSERT_TRUE(EnsureChecklistEntry(3, 10));
  ChecklistEntry& e = core().checklist[3];
  std::strcpy(e.string, "1024x768");
  e.values[0] = 1024;
  e.values[1] = 768;
  e.values[2] = 32;
  e.values[3] = 7;
  e.reserved[0] = 9;

  // Index 300 is past 254, so the array doubles to 512. Entry 3 must keep its text, its string
  // capacity of 10 and all of its values.
  ASSERT_TRUE(EnsureChecklistEntry(300, 2));
  const ChecklistEntry& moved = core().checklist[3];
  EXPECT_STREQ(moved.string, "1024x768");
  EXPECT_EQ(moved.stringCapacity, 10);
  EXPECT_EQ(moved.values[0], 1024);
  EXPECT_EQ(moved.values[1], 768);
  EXPECT_EQ(moved.values[2], 32);
  EXPECT_EQ(moved.values[3], 7);
  EXPECT_EQ(moved.reserved[0], 9);
  // Only the new half, 256 to 511, is checked here; it must start empty, like the first 256
  // entries.
  for (int i = 256; i < 512; ++i) {
    EXPECT_STREQ(core().checklist[i].string, "");
    EXPECT_EQ(core().checklist[i].values[0], 0);
  }
}

TEST_F(CoreRecord, ChecklistStringGrowsAndKeepsItsText) {
  ASSERT_TRUE(EnsureChecklistEntry(0, 1));
  std::strcpy(core().checklist[0].string, "a");
  // Asking for 300 enlarges the string to capacity 300 and carries the old text "a" across.
  ASSERT_TRUE(EnsureChecklistEntry(0, 300));
  EXPECT_EQ(core().checklist[0].stringCapacity, 300);
  EXPECT_STREQ(core().checklist[0].string, "a");
  std::memset(core().checklist[0].string, 'x', 300);  // 300 characters and the terminator fit
  core().checklist[0].string[300] = 0;
  ASSERT_TRUE(EnsureChecklistEntry(0, 5));  // never shrinks
  EXPECT_EQ(core().checklist[0].stringCapacity, 300);
}

TEST_F(CoreRecord, ChecklistIndexFarBeyondTheEndGrowsEnough) {
  ASSERT_TRUE(EnsureChecklistEntry(0, 1));
  // A single doubling to 512 cannot hold index 5000, so growth must continue until the capacity is
  // at least 5000 + 2.
  ASSERT_TRUE(EnsureChecklistEntry(5000, 3));
  EXPECT_GE(core().checklistCapacity, 5002);
  EXPECT_STREQ(core().checklist[5000].string, "");
}

TEST_F(CoreRecord, ChecklistRejectsBadIndices) {
  // A negative index and a negative size are refused. So is the largest int index, for which index
  // + 2 cannot be held in an int.
  EXPECT_FALSE(EnsureChecklistEntry(-1, 5));
  EXPECT_FALSE(EnsureChecklistEntry(0, -5));
  EXPECT_FALSE(EnsureChecklistEntry(2147483647, 5));
}

TEST_F(CoreRecord, ChecklistSurvivesAFailingMemoryService) {
  ASSERT_TRUE(EnsureChecklistEntry(0, 1));
  // With the failing service installed, neither the string (capacity 2) nor the array (capacity
  // 256) grows. Each call returns false instead.
  core().memoryService = testing::FailingMemoryService;
  EXPECT_FALSE(EnsureChecklistEntry(0, 50));
  EXPECT_EQ(core().checklist[0].stringCapacity, 2);
  EXPECT_FALSE(EnsureChecklistEntry(400, 1));
  EXPECT_EQ(core().checklistCapacity, 256);
  // The service goes back to null, the state that InitCoreData leaves.
  core().memoryService = nullptr;
}

TEST_F(CoreRecord, MemoryServiceAllocatesAndFrees) {
  void* block = nullptr;
  // CoreMemoryService writes a new block through its first argument when the size is non-zero, and
  // frees that block when the size is 0.
  CoreMemoryService(&block, 64);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xAB, 64);
  CoreMemoryService(&block, 0);
  CoreMemoryService(nullptr, 16);  // no place to store the block: nothing happens
}

}  // namespace
}  // namespace zarvo
