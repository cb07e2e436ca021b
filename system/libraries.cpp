// Extension libraries: loading them into numbers and calling the functions they define.
#include <cstdio>
#include <new>
#include <string>

#include "system/call_shapes_internal.h"
#include "system/system.h"
#include "system/system_internal.h"

namespace zarvo {
namespace {

namespace os = platform::os;
using system::LoadedLibrary;

// Each failure path below reports exactly one of these codes and then returns early, so
// LastReportedCode tells a test which check stopped the command.
enum LibraryCode {
  kLibraryEmpty = 9702,
  kLibraryInUse = 9703,
  kFunctionNotFound = 9704,
  kLibraryOutOfRange = 9705,
  kBadArguments = 9706,
};

// The table entry of a library number, or null (9705 reported for numbers outside 1..255).
std::shared_ptr<LoadedLibrary>* Slot(int library) {
  // With no module state (before Constructor or after Destructor) this returns null without
  // reporting anything.
  system::SystemState* s = system::State();
  if (s == nullptr) return nullptr;
  // kLibrarySlots is 256, so entry 0 of the table exists but is never handed out, and a number
  // maps straight to its index: library 255 is libraries[255], while 256 reports 9705.
  if (library < 1 || library >= system::kLibrarySlots) {
    system::Report(kLibraryOutOfRange);
    return nullptr;
  }
  return &s->libraries[static_cast<std::size_t>(library)];
}

// The library in a number, or null with 9705 or 9702 reported.
std::shared_ptr<LoadedLibrary>* Loaded(int library) {
  std::shared_ptr<LoadedLibrary>* slot = Slot(library);
  // Only an in-range but empty number reports 9702 here; an out-of-range number has already
  // reported 9705 in Slot, so each failure reports one code.
  if (slot != nullptr && !*slot) {
    system::Report(kLibraryEmpty);
    return nullptr;
  }
  return slot;
}

// Checks in order (number, library, arguments, function), then calls. The call holds the
// library, so one deleted from inside its own function stays loaded until that returns.
int Call(int library, const char* function, const std::int32_t* arguments, int count) {
  // Loaded reports its own code, so a bad or empty number stops the call before the arguments or
  // the function name are looked at: Call(0, ...) reports 9705 even when the arguments are bad
  // too.
  std::shared_ptr<LoadedLibrary>* slot = Loaded(library);
  if (slot == nullptr) return 0;
  // A count of 0 with a non-null array passes, which is how CallWords hands over the no-argument
  // CallDLL.
  if (arguments == nullptr || count < 0 || count > system::kMaxCallArguments) {
    system::Report(kBadArguments);
    return 0;
  }
  void* entry = os::FindOwnFunction((*slot)->handle, function);
  if (entry == nullptr) {
    system::Report(kFunctionNotFound);
    return 0;
  }
  // Copying the shared_ptr adds a holder, so if the function deletes its own number, the slot is
  // emptied but the LoadedLibrary destructor that closes the handle runs only when `running` goes
  // out of scope after the call returns.
  std::shared_ptr<LoadedLibrary> running = *slot;
  try {
    return system::CallWithArguments(entry, arguments, count);
  } catch (...) {
    return 0;  // nothing a library throws crosses the command interface
  }
}

// Each word already arrives as std::int32_t from the CallDLL signatures, and the fixed overloads
// all funnel through this into the array form of Call.
template <class... Words>
int CallWords(int library, const char* function, Words... words) {
  const std::int32_t arguments[] = {0, words...};  // a leading word keeps the array non-empty
  // arguments + 1 skips the leading 0, so the count is the number of real words: three words give
  // count 3, and none gives count 0 with a non-null pointer.
  return Call(library, function, arguments + 1, static_cast<int>(sizeof...(words)));
}

}  // namespace

// ---- Extension libraries ------------------------------------------------------------------------

void LoadDLL(const char* file, int library) {
  std::shared_ptr<LoadedLibrary>* slot = Slot(library);
  if (slot == nullptr) return;
  // A number is never loaded over: the old library must be deleted first, and the file is not
  // opened at all when 9703 is reported.
  if (*slot) {
    system::Report(kLibraryInUse);
    return;
  }
  std::string reason;
  // A null file is passed to the loader as an empty name.
  os::LibraryHandle handle = os::OpenLibrary(file != nullptr ? file : "", &reason);
  if (handle == nullptr) {
    // %.200s prints at most 200 characters of the name; this failure reports no code, only the
    // stderr line, and the number stays empty.
    std::fprintf(stderr, "LoadDLL: \"%.200s\" cannot be loaded: %s\n", file != nullptr ? file : "", reason.c_str());
    return;
  }
  try {
    *slot = std::make_shared<LoadedLibrary>(handle);
  } catch (const std::bad_alloc&) {
    // If the holder cannot be allocated, the handle is closed here because no LoadedLibrary exists
    // to close it; the number stays empty and nothing is reported.
    os::CloseLibrary(handle);
  }
}

void DeleteDLL(int library) {
  // reset drops only the table's hold, so a call in progress keeps the library loaded until it
  // returns; an empty or bad number reports 9702 or 9705 through Loaded.
  if (std::shared_ptr<LoadedLibrary>* slot = Loaded(library)) slot->reset();
}

int DLLExist(int library) {
  // Slot rather than Loaded is used, so an empty number is a plain 0 with no report; an
  // out-of-range number still reports 9705.
  std::shared_ptr<LoadedLibrary>* slot = Slot(library);
  return slot != nullptr && *slot ? 1 : 0;
}

int DLLCallExist(int library, const char* function) {
  std::shared_ptr<LoadedLibrary>* slot = Slot(library);
  // Neither an empty number nor a missing function reports a code; only an out-of-range number
  // reports 9705, through Slot.
  if (slot == nullptr || !*slot) return 0;
  return os::FindOwnFunction((*slot)->handle, function) != nullptr ? 1 : 0;
}

// ---- Calls --------------------------------------------------------------------------------------

using W = std::int32_t;

// Each overload fixes its count at compile time, from 0 to 10 words.
int CallDLL(int library, const char* function) { return CallWords(library, function); }
int CallDLL(int library, const char* function, W a1) { return CallWords(library, function, a1); }
int CallDLL(int library, const char* function, W a1, W a2) { return CallWords(library, function, a1, a2); }
int CallDLL(int library, const char* function, W a1, W a2, W a3) { return CallWords(library, function, a1, a2, a3); }
int CallDLL(int library, const char* function, W a1, W a2, W a3, W a4) {
  return CallWords(library, function, a1, a2, a3, a4);
}
int CallDLL(int library, const char* function, W a1, W a2, W a3, W a4, W a5) {
  return CallWords(library, function, a1, a2, a3, a4, a5);
}
int CallDLL(int library, const char* function, W a1, W a2, W a3, W a4, W a5, W a6) {
  return CallWords(library, function, a1, a2, a3, a4, a5, a6);
}
int CallDLL(int library, const char* function, W a1, W a2, W a3, W a4, W a5, W a6, W a7) {
  return CallWords(library, function, a1, a2, a3, a4, a5, a6, a7);
}
int CallDLL(int library, const char* function, W a1, W a2, W a3, W a4, W a5, W a6, W a7, W a8) {
  return CallWords(library, function, a1, a2, a3, a4, a5, a6, a7, a8);
}
int CallDLL(int library, const char* function, W a1, W a2, W a3, W a4, W a5, W a6, W a7, W a8, W a9) {
  return CallWords(library, function, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}
int CallDLL(int library, const char* function, W a1, W a2, W a3, W a4, W a5, W a6, W a7, W a8, W a9, W a10) {
  return CallWords(library, function, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}

int CallDLLArray(int library, const char* function, const std::int32_t* arguments, int count) {
  // Here the count and the array come from the caller, so Call reports 9706 for a null array or a
  // count outside 0..kMaxCallArguments.
  return Call(library, function, arguments, count);
}

}  // namespace zarvo
