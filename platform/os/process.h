// Other programs: command lines split as Windows programs expect, programs started without a
// shell, and the children this program started, tracked until they end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarvo::platform::os {

// ---- Command lines --------------------------------------------------------------------------------
// Splits parameters by the Windows command-line rule: spaces and tabs separate, double quotes
// group (and are removed), backslashes escape only before a quote (2n of them and a quote: n
// backslashes and the quote groups; 2n + 1: n backslashes and a literal quote); nothing else is
// special ($, ;, * and the like are text).
std::vector<std::string> SplitCommandLine(std::string_view line);
// One argument written so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(std::string_view argument);

// ---- Starting programs ------------------------------------------------------------------------------
struct StartRequest {
  std::string program;                 // a path with a '/', or a bare name found by FindProgram
  std::vector<std::string> arguments;  // after the program's name
  std::string folder;                  // the child's current folder; empty: this program's
  bool highPriority = false;           // tried; refused quietly without the privilege
};

// The path a bare name (no '/') is started from: the current folder's file when it is an
// executable file, else the first executable file of that name on PATH; "" when there is none.
// A name with a '/' is returned as it is.
std::string FindProgram(const std::string& name);
// True when `path` is a regular file this program may execute.
bool IsExecutableFile(const std::string& path);

// Starts the program with posix_spawn (never a shell) and tracks the child; its process id,
// or 0 when it cannot be started.
int StartProgram(const StartRequest& request);

// ---- Children -----------------------------------------------------------------------------------------
// Whether `pid` is a child this program started and which has not ended (ended children are
// reaped here).
bool ChildRunning(int pid);
// Waits up to `milliseconds` for the child to end; true once it has (or is no child of ours).
bool WaitForChild(int pid, int milliseconds);
// Sends SIGTERM to a running child; false for any other process id.
bool TerminateChild(int pid);
// Reaps every child that has ended.
void ReapChildren();

// ---- This program -------------------------------------------------------------------------------------
std::string ExecutablePath();  // the running executable's full path, "" when unknown

}  // namespace zarvo::platform::os
