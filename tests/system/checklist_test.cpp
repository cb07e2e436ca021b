// Reading the checklist: entry n is the n-th written; values, real numbers and texts; the
// checks' codes in their order; and EmptyChecklist.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "input/input.h"
#include "platform/input/joystick.h"
#include "tests/system/system_fixture.h"
#include "text/text.h"

namespace zarvo {
namespace {

namespace pi = platform::input;

// Engine fixture for checklist queries. Tests either fill the checklist through real listings or
// set the core's checklist fields by hand.
class ChecklistTest : public testing::SystemTest {
 protected:
  // Copies the engine's string, then releases it with FreeResultString. A null result becomes "(no
  // string)", so a failed query can be told apart from an empty text.
  static std::string Text(int index) {
    char* text = ChecklistString(nullptr, index);
    std::string copy = text != nullptr ? text : "(no string)";
    FreeResultString(text);
    return copy;
  }
};

TEST_F(ChecklistTest, ControllersAreListedWithTheirOwnForceFeedback) {
  // Two controllers share the name Alpha but differ in force feedback, so a lookup by name would
  // give the third entry the wrong value.
  for (auto [name, force] : {std::pair{"Alpha", true}, std::pair{"Beta", false}, std::pair{"Alpha", false}}) {
    pi::VirtualControllerDescription description;
    description.name = name;
    description.forceFeedback = force;
    ASSERT_GE(pi::AttachVirtualController(description), 0);
  }
  ListControlDevices();
  EXPECT_EQ(ChecklistQuantity(), 3);
  const char* names[] = {"Alpha", "Beta", "Alpha"};
  const int force[] = {1, 0, 0};  // marked per controller, not by name
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(Text(i), names[i - 1]) << i;
    EXPECT_EQ(ChecklistValueA(i), force[i - 1]) << i;
    EXPECT_EQ(ChecklistValueB(i) + ChecklistValueC(i) + ChecklistValueD(i), 0) << i;
  }
  EXPECT_EQ(Code(), 0);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(ChecklistTest, TheFontListHoldsTextsOnly) {
  PerformChecklistForFonts();
  ASSERT_GT(ChecklistQuantity(), 0);
  EXPECT_FALSE(Text(1).empty());
  EXPECT_EQ(Code(), 0);
  EXPECT_EQ(ChecklistValueA(1), 0);
  // Reading Code twice shows that the text query left 0 and the value query alone set 9004, the
  // code the case table gives for values asked of a list without them.
  EXPECT_EQ(Code(), 9004);
  EXPECT_EQ(errorSlot, 0);  // the codes never reach the error slot
}

TEST_F(ChecklistTest, RealNumbersAreTheFurtherWordsBits) {
  ASSERT_TRUE(EnsureChecklistEntry(0, 8));
  const float a = 1.5f, b = -2.25f;
  // Entry 1's real A is read from the bits in reserved[0] and real B from reserved[2]. The flags
  // and the count are set by hand so the checks let the query through.
  std::memcpy(&core().checklist[0].reserved[0], &a, sizeof a);
  std::memcpy(&core().checklist[0].reserved[2], &b, sizeof b);
  core().checklistReady = core().checklistHasValues = 1;
  core().checklistCount = 1;
  EXPECT_EQ(ChecklistFValueA(1), 1.5f);
  EXPECT_EQ(ChecklistFValueB(1), -2.25f);
}

TEST_F(ChecklistTest, ChecksRunInTheirOrder) {
  ASSERT_TRUE(EnsureChecklistEntry(0, 8));  // a capacity of 256
  struct State {
    std::uint8_t ready, values, strings;
    int count;
  };
  enum Query { kValue, kReal, kText };
  // The table fixes which check wins. Not ready (9005) beats any index. An index outside 1 to
  // capacity (0, 257, INT_MIN, INT_MAX) gives 9001 even when values are missing. A missing kind
  // gives 9004 or 9003 before the count is looked at, as index 9 shows. An index past the count
  // but within capacity, such as 6 or 256, gives 9002.
  struct Case {
    State state;
    Query query;
    int index;
    int code;
  } cases[] = {
      {{0, 1, 1, 5}, kValue, 1, 9005},  {{0, 1, 1, 5}, kText, 300, 9005},
      {{1, 1, 1, 5}, kValue, 0, 9001},  {{1, 0, 0, 5}, kValue, 257, 9001},
      {{1, 1, 1, 5}, kText, INT_MIN, 9001}, {{1, 1, 1, 5}, kReal, INT_MAX, 9001},
      {{1, 0, 1, 5}, kValue, 9, 9004},  {{1, 0, 1, 5}, kReal, 1, 9004},
      {{1, 1, 0, 5}, kText, 9, 9003},   {{1, 1, 1, 5}, kValue, 6, 9002},
      {{1, 1, 1, 5}, kText, 256, 9002}, {{1, 1, 1, 5}, kValue, 5, 0},
  };
  for (const Case& c : cases) {
    core().checklistReady = c.state.ready;
    core().checklistHasValues = c.state.values;
    core().checklistHasStrings = c.state.strings;
    core().checklistCount = c.state.count;
    // Cleared before each query, so Code reports only what that query set.
    system::ClearReportedCode();
    switch (c.query) {
      // Only the last case passes; its index 5 reads element 4, since indexes count from 1.
      case kValue: EXPECT_EQ(ChecklistValueA(c.index), c.code == 0 ? core().checklist[4].values[0] : 0); break;
      case kReal: EXPECT_EQ(ChecklistFValueA(c.index), 0.0f); break;
      case kText: EXPECT_EQ(Text(c.index), "(no string)"); break;
    }
    EXPECT_EQ(Code(), c.code) << "query " << c.query << " index " << c.index;
  }
}

TEST_F(ChecklistTest, EmptyChecklistLeavesEntriesAllocatedButBlank) {
  pi::VirtualControllerDescription description;
  pi::AttachVirtualController(description);
  ListControlDevices();
  ASSERT_EQ(ChecklistQuantity(), 1);
  char* buffer = core().checklist[0].string;
  EmptyChecklist();
  EXPECT_EQ(ChecklistQuantity(), 0);
  EXPECT_EQ(ChecklistValueA(1), 0);
  EXPECT_EQ(Code(), 9005);
  EXPECT_EQ(Text(1), "(no string)");
  EXPECT_EQ(core().checklistHasValues + core().checklistHasStrings, 0);
  ASSERT_GE(core().checklistCapacity, 256);
  for (int i = 0; i < core().checklistCapacity; ++i) {
    const ChecklistEntry& e = core().checklist[i];
    // The AND of the four values is -1 only when each of them is -1, the blank value left in every
    // entry up to the capacity.
    EXPECT_EQ(e.values[0] & e.values[1] & e.values[2] & e.values[3], -1) << i;
    EXPECT_STREQ(e.string, "") << i;
  }
  // The same string buffer as before: emptying keeps the allocation in place.
  EXPECT_EQ(core().checklist[0].string, buffer);
}

}  // namespace
}  // namespace zarvo
