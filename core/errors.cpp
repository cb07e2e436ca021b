/*
 * Reports runtime errors by writing a code into the slot given to SetCoreErrorHandler, or by
 * showing a message box.
 */
#include "core/errors.h"

#include "core/core_internal.h"
#include "platform/window/message_box.h"

namespace zarvo {

void SetRuntimeError(int code) {
  // Until SetCoreErrorHandler supplies a slot, the code is dropped.
  if (std::int32_t* slot = core::ErrorPointer()) *slot = code;
}

void ShowRuntimeError(const char* text) {
  platform::window::ShowMessageBox("Runtime Error", text != nullptr ? text : "");
}

void DiscardRuntimeError(int /*code*/) {}

}  // namespace zarvo
