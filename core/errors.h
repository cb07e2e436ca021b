// Runtime errors: codes written into the application's error slot, and "Runtime Error" boxes.
#pragma once

#include <cstdint>

namespace zarvo {

// ---- Reporting ------------------------------------------------------------------------------
void SetRuntimeError(int code);         // store the code in the error slot, when one is known
void ShowRuntimeError(const char* text);  // "Runtime Error" message box; the slot is unchanged
void DiscardRuntimeError(int code);     // accepts a code and does nothing (silent modules)

// The error slot as a module holds it: the address its SetErrorHandler received.
class ErrorSlot {
 public:
  void attach(std::int32_t* slot) { slot_ = slot; }
  std::int32_t* address() const { return slot_; }
  // Writes the code into the slot; nothing happens while no slot is attached.
  void report(int code) const {
    if (slot_ != nullptr) *slot_ = code;
  }

 private:
  std::int32_t* slot_ = nullptr;
};

}  // namespace zarvo
