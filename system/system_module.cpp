// The system module's state and entries.
#include "system/system_internal.h"

namespace zarvo::system {
namespace {

std::unique_ptr<SystemState>& Instance() {
  // The state lives in a function-local static, so State() returns null until Constructor installs
  // it and again after Destructor resets it.
  static std::unique_ptr<SystemState> state;
  return state;
}

}  // namespace

SystemState* State() { return Instance().get(); }

void Report(int code) {
  // The code is recorded before it is discarded, so tests can read it through LastReportedCode.
  if (SystemState* s = State()) s->lastCode = code;
  DiscardRuntimeError(code);
}

int LastReportedCode() { return State() != nullptr ? State()->lastCode : 0; }

void ClearReportedCode() {
  if (SystemState* s = State()) s->lastCode = 0;
}

// ---- Module entries -----------------------------------------------------------------------------

void Constructor() { Instance() = std::make_unique<SystemState>(); }

void Destructor() {
  SystemState* s = State();
  if (s == nullptr) return;
  // The exit texts are freed while the record pointer is still reachable, because it goes with the
  // state; the reset then drops every library holder.
  if (s->core != nullptr) FreeExitTexts(*s->core);
  Instance().reset();
}

void SetErrorHandler(std::int32_t* slot) {
  if (SystemState* s = State()) s->errors.attach(slot);
}

void PassCoreData(CoreData* core) {
  if (SystemState* s = State()) s->core = core;
}

}  // namespace zarvo::system
