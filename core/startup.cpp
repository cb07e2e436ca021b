// Start-up: what the program's entry point does before the application's main routine runs.
#include <dlfcn.h>

#include <cstdio>

#include "core/core.h"
#include "platform/window/message_box.h"

namespace zarvo {
namespace {

const char* g_commandLine = nullptr;  // kept as the entry point received it; nothing reads it
std::int32_t g_errorSlot = 0;         // every module writes runtime-error codes here

// The message ExitPrompt left, shown once the main routine has returned: a dialog in a real
// window, a line on stderr headless.
void ShowExitMessage() {
  const CoreData& core = *GetCoreData();
  if (core.exitMessage == nullptr) return;
  platform::window::ShowMessageBox(core.exitCaption != nullptr ? core.exitCaption : "", core.exitMessage,
                                   platform::window::MessageKind::Information);
}

}  // namespace

int RunApplication(const char* commandLine, void (*mainRoutine)()) {
  g_commandLine = commandLine;
  InitCoreData();
  g_errorSlot = 0;
  SetCoreErrorHandler(&g_errorSlot);

  // The handle of the program itself stands for the executable's instance.
  InstanceHandle instance = dlopen(nullptr, RTLD_LAZY);
  int failed = OpenDisplay(1, 640, 480, 32, instance, "");
  if (failed != 0) {
    std::fprintf(stderr, "zarvo: the display could not be opened; the program runs without one\n");
  }
  if (mainRoutine != nullptr) mainRoutine();
  ShowExitMessage();
  return failed != 0 ? 1 : 0;
}

}  // namespace zarvo
