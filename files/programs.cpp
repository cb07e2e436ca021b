// Other programs: starting them without a shell, waiting for them, asking them to stop; and
// the paths of this program.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/core_data.h"
#include "files/files.h"
#include "files/state_internal.h"
#include "platform/os/process.h"
#include "platform/window/window.h"

namespace zarvo {
namespace {

namespace os = platform::os;

// How often a waiting ExecuteFile pumps the program's messages.
constexpr int kWaitStepMilliseconds = 10;

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// A program name as given: one with a folder (a separator or a drive prefix) through the path
// layer; a bare name from the current folder, then PATH.
std::string ProgramPath(const char* file) {
  const std::string name = Text(file);
  if (name.find_first_of("\\/") != std::string::npos || (name.size() >= 2 && name[1] == ':')) {
    return files::PathOf(file);
  }
  return os::FindProgram(files::PathOf(file));
}

// The child's folder: none when empty, else the path layer's (relative names below the current
// folder, a leading separator or drive prefix from the root).
std::string FolderPath(const char* folder) { return Text(folder).empty() ? std::string() : files::PathOf(folder); }

// Starts an executable with its parameters, or opens anything else with the desktop's opener.
int Open(const char* file, const char* parameters, const char* folder) {
  files::FlushWriteSlots();  // the program may read what this one wrote
  os::StartRequest request;
  request.folder = FolderPath(folder);
  request.program = ProgramPath(file);
  if (!request.program.empty() && os::IsExecutableFile(request.program)) {
    request.arguments = os::SplitCommandLine(Text(parameters));
    return os::StartProgram(request);
  }
  // A document (or an address): the opener gets it as one argument, as a full path when it is
  // a file, since the opener runs in `folder`.
  std::string document = files::PathOf(file);
  if (char* full = ::realpath(document.c_str(), nullptr)) {
    document = full;
    std::free(full);
  } else {
    document = Text(file);
  }
  request.program = os::FindProgram("xdg-open");
  request.arguments = {document};
  return os::StartProgram(request);
}

}  // namespace

void ExecuteFile(const char* file, const char* parameters, const char* folder) { Open(file, parameters, folder); }

void ExecuteFile(const char* file, const char* parameters, const char* folder, int wait) {
  files::FilesState& s = files::State();
  s.runProcess = Open(file, parameters, folder);
  if (wait != 1 || s.runProcess == 0) return;
  // The window keeps answering while the program runs; a program that is closing stops waiting.
  while (os::ChildRunning(s.runProcess)) {
    if (s.core != nullptr && s.core->pumpMessages != nullptr && s.core->pumpMessages() == 1) return;
    os::WaitForChild(s.runProcess, kWaitStepMilliseconds);
  }
}

int ExecuteExecutable(const char* file, const char* parameters, const char* folder, int highPriority) {
  files::FlushWriteSlots();
  os::StartRequest request;
  request.program = ProgramPath(file);
  request.arguments = os::SplitCommandLine(Text(parameters));
  request.folder = FolderPath(folder);
  request.highPriority = highPriority == 1;
  return os::StartProgram(request);
}

void StopExecutable(int processId) {
  // Only programs this one started: any other id, and an ended child's reused id, are left alone.
  if (processId <= 0 || !os::ChildRunning(processId)) return;
  if (!platform::window::CloseWindowsOfProcess(processId)) os::TerminateChild(processId);
}

int ExecutableRunning(int processId) { return processId > 0 && os::ChildRunning(processId) ? 1 : 0; }

char* AppName(char* previous) { return MakeResultString(previous, os::ExecutablePath()); }

char* WindowsDir(char* previous) { return MakeResultString(previous, "/usr/share"); }

}  // namespace zarvo
