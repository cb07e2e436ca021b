/*
 * Checks how runtime error codes reach the fixture's errorSlot integer, which the core record
 * points at. SetRuntimeError writes the latest code through that pointer. ShowRuntimeError only
 * records a message box, and DiscardRuntimeError drops its code. An ErrorSlot writes only after it
 * has been attached.
 */
#include "core/errors.h"

#include <gtest/gtest.h>

#include "platform/window/message_box.h"
#include "tests/support/engine_fixture.h"

namespace zarvo {
namespace {

using RuntimeErrors = testing::EngineTest;

TEST_F(RuntimeErrors, LastReportedCodeWins) {
  SetRuntimeError(1501);
  SetRuntimeError(7801);
  // Each call overwrites the slot, so only 7801 remains.
  EXPECT_EQ(errorSlot, 7801);
  EXPECT_EQ(core().errorSlot, &errorSlot);
}

TEST_F(RuntimeErrors, NothingIsWrittenBeforeASlotIsKnown) {
  // Clearing the handler leaves the record with no slot, so the code has nowhere to go and
  // errorSlot keeps its 0.
  SetCoreErrorHandler(nullptr);
  SetRuntimeError(42);  // must not crash
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(RuntimeErrors, MessageBoxLeavesTheSlotAndIsRecorded) {
  for (int before : {0, 305}) {
    errorSlot = before;
    platform::window::ClearRecordedMessageBoxes();
    ShowRuntimeError("GetXVector2 - vector does not exist");
    EXPECT_EQ(errorSlot, before);
    const auto& boxes = platform::window::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Runtime Error");
    EXPECT_EQ(boxes[0].text, "GetXVector2 - vector does not exist");
  }
  ShowRuntimeError(nullptr);  // a null text shows an empty box
  EXPECT_EQ(platform::window::RecordedMessageBoxes().back().text, "");
}

TEST_F(RuntimeErrors, DiscardedCodesNeverReachTheSlot) {
  errorSlot = 7;
  DiscardRuntimeError(1234);
  EXPECT_EQ(errorSlot, 7);
}

TEST_F(RuntimeErrors, ModuleSlotReportsOnlyWhenAttached) {
  ErrorSlot slot;
  // An ErrorSlot that is not attached has no target, so this report is dropped.
  slot.report(5);  // detached: nothing happens
  slot.attach(&errorSlot);
  slot.report(301);
  EXPECT_EQ(errorSlot, 301);
}

TEST_F(RuntimeErrors, AFloodOfBoxesKeepsABoundedLog) {
  // 300 boxes are more than the recorder keeps, so the log must stop at 256 or fewer.
  for (int i = 0; i < 300; ++i) ShowRuntimeError("again");
  EXPECT_LE(platform::window::RecordedMessageBoxes().size(), 256u);
}

}  // namespace
}  // namespace zarvo
