// Media lookup: names are first looked for under "\media\" below the root folder.
#include <cstring>

#include "core/core.h"
#include "platform/os/paths.h"

namespace zarvo {
namespace {

// The media-folder candidate for a name, resolved on this file system.
std::string MediaCandidate(std::string_view name) {
  const CoreData& core = *GetCoreData();
  std::string candidate(core.rootFolder, strnlen(core.rootFolder, sizeof core.rootFolder));
  candidate += "\\media\\";
  candidate += name;
  return platform::os::ResolvePath(candidate);
}

}  // namespace

std::string ResolveMediaPath(std::string_view name) {
  std::string candidate = MediaCandidate(name);
  if (platform::os::IsReadableRegularFile(candidate)) return candidate;
  return platform::os::ResolvePath(name);
}

void ResolveMediaPathService(char* name) {
  if (name == nullptr) return;
  std::string candidate = MediaCandidate(std::string_view(name, strnlen(name, kMaxPathBuffer)));
  // A candidate that does not fit the caller's buffer is not used: a cut path would name
  // another file.
  if (candidate.size() >= kMaxPathBuffer || !platform::os::IsReadableRegularFile(candidate)) return;
  std::memcpy(name, candidate.c_str(), candidate.size() + 1);
}

// Media files can be kept scrambled under the root folder with a key; no key is ever set in
// this system, so the files are read as they are and never rewritten.
void PrepareFile(const char* /*fileName*/) {}
void FinishFile(const char* /*fileName*/) {}

}  // namespace zarvo
