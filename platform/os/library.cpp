#include "platform/os/library.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>

#include "platform/os/paths.h"

namespace zarvo::platform::os {
namespace {

constexpr std::string_view kWindowsSuffix = ".dll";
constexpr std::string_view kLinuxSuffix = ".so";

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != suffix[i]) return false;
  }
  return true;
}

// A separator anywhere, or a drive prefix, makes a name a path.
bool HasFolderPart(std::string_view name) {
  bool drive = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
  return drive || name.find_first_of("/\\") != std::string_view::npos;
}

// A path of this file system for a name: absolute as given, otherwise inside the
// application's folder.
std::string PathFor(std::string_view name) {
  std::string native = ToNativePath(name);
  if (!native.empty() && native[0] == '/') return ResolvePath(native);
  return ResolvePath(ApplicationFolder() + "/" + native);
}

LibraryHandle Load(const std::string& file, std::string* reason) {
  LibraryHandle library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && reason != nullptr) {
    const char* error = ::dlerror();
    *reason = error != nullptr ? error : file + ": cannot be loaded";
  }
  return library;
}

// One name tried: the library, or null with `found` telling whether a file answered to the
// name (a file that fails to load ends the search; a name found nowhere may be tried again).
LibraryHandle TryName(std::string_view name, std::string* reason, bool& found) {
  found = false;
  if (HasFolderPart(name)) {
    std::string path = PathFor(name);
    if (!Exists(path)) {
      if (reason != nullptr) *reason = path + ": no such file";
      return nullptr;
    }
    found = true;
    return Load(path, reason);
  }
  if (std::string local = PathFor(name); Exists(local)) {
    found = true;
    return Load(local, reason);
  }
  // A name without a separator makes the loader search the system's library folders.
  return Load(std::string(name), reason);
}

}  // namespace

LibraryHandle OpenLibrary(std::string_view name, std::string* reason) {
  // An empty name would give the running program itself.
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    if (reason != nullptr) *reason = "no library name";
    return nullptr;
  }
  bool found = false;
  LibraryHandle library = TryName(name, reason, found);
  if (library != nullptr || found || !EndsWithIgnoringCase(name, kWindowsSuffix)) return library;

  std::string linuxName(name.substr(0, name.size() - kWindowsSuffix.size()));
  linuxName += kLinuxSuffix;
  std::string linuxReason;
  library = TryName(linuxName, &linuxReason, found);
  if (library == nullptr && found && reason != nullptr) *reason = linuxReason;
  return library;
}

void CloseLibrary(LibraryHandle library) {
  if (library != nullptr) ::dlclose(library);
}

void* FindOwnFunction(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr || *name == 0) return nullptr;
  void* address = ::dlsym(library, name);
  if (address == nullptr) return nullptr;

  // The object that defines the address must be the library itself.
  link_map* own = nullptr;
  link_map* owner = nullptr;
  Dl_info info{};
  if (::dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 ||
      ::dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 || owner != own) {
    return nullptr;
  }
  // And the symbol found there must be a function starting at that address.
  ElfW(Sym)* symbol = nullptr;
  if (::dladdr1(address, &info, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) == 0 || symbol == nullptr ||
      info.dli_saddr != address) {
    return nullptr;
  }
  unsigned type = ELF64_ST_TYPE(symbol->st_info);
  return type == STT_FUNC || type == STT_GNU_IFUNC ? address : nullptr;
}

std::string ApplicationFolder() {
  static const std::string folder = [] {
    char path[PATH_MAX + 1];
    ssize_t length = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0) return std::string();
    std::string exe(path, static_cast<std::size_t>(length));
    std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
  }();
  return folder;
}

}  // namespace zarvo::platform::os
