#include "platform/os/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace zarvo::platform::os {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `part` ignoring case, or an empty string.
std::string FindIgnoringCase(const std::string& folder, const std::string& part) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, part.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string ToNativePath(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    name.remove_prefix(2);
    // "C:name" is relative to the drive's current folder; "C:\name" starts at its root.
  }
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string ResolvePath(std::string_view name) {
  std::string path = ToNativePath(name);
  if (path.empty() || Exists(path)) return path;

  // Walk the parts, keeping each one that exists as written and otherwise looking for it
  // ignoring case; once a part matches nothing, the rest is kept as written.
  std::string resolved = path[0] == '/' ? "/" : "";
  std::size_t pos = resolved.size();
  bool matching = true;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    if (matching && part != "." && part != ".." && !Exists(resolved + part)) {
      std::string match = FindIgnoringCase(resolved, part);
      if (match.empty()) {
        matching = false;
      } else {
        part = match;
      }
    }
    resolved += part;
  }
  if (path.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

bool IsReadableRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace zarvo::platform::os
