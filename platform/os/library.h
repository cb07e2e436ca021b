// Dynamic libraries: loading a shared library by the name a program gives, and finding the
// functions it defines.
//
// A name with a folder part ("plugins\ai.dll", "/opt/x/libai.so") is a path: absolute, or
// relative to the application's folder. A bare name is looked for in the application's folder,
// then by the system's own search (the library path and the loader's cache). A name ending in
// ".dll" that is found nowhere is tried again ending in ".so". The current folder is never
// searched, so a program cannot be made to load a library someone left there.
//
// Every library is loaded with all its symbols bound at once: a library with unresolved
// symbols fails to load instead of failing later in the middle of a call.
#pragma once

#include <string>
#include <string_view>

namespace zarvo::platform::os {

// ---- Libraries --------------------------------------------------------------------------------
// A loaded library; null when nothing is loaded.
using LibraryHandle = void*;

// Loads the library a name stands for; null when it cannot be loaded, with the reason (the
// loader's own message) in `reason`.
LibraryHandle OpenLibrary(std::string_view name, std::string* reason);
// Lets go of a library (it stays in memory while other handles hold it). Null is fine.
void CloseLibrary(LibraryHandle library);

// ---- Functions --------------------------------------------------------------------------------
// The address of a function the library itself defines and exports under this name. Null for
// names it does not export, for data, and for functions of the libraries it depends on, which
// the system's plain lookup would also find through it (libc's `system`, for one).
void* FindOwnFunction(LibraryHandle library, const char* name);

// ---- Application ------------------------------------------------------------------------------
// The folder the running executable lies in, without a trailing separator ("" when unknown).
std::string ApplicationFolder();

}  // namespace zarvo::platform::os
