// Commands on whole files by name: tests, sizes, making, deleting, copying, moving and patching.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "core/core_data.h"
#include "files/files.h"
#include "files/state_internal.h"
#include "platform/os/file.h"
#include "platform/os/paths.h"

namespace zarvo {
namespace {

namespace os = platform::os;

// The size of a file opened for reading through the media lookup; -1 when it cannot be opened.
std::int64_t ReadableSize(const char* file) {
  files::FlushWriteSlots();
  const std::string path = files::PathOf(files::MediaName(file).c_str());
  os::File opened = os::File::OpenRead(path);
  return opened.ok() && opened.isRegular() ? opened.size() : -1;
}

// Runs a command that changes files by name, then lets read slots see the change.
template <class Change>
void Changing(Change change) {
  files::FlushWriteSlots();
  change();
  files::DropReadAhead();
}

}  // namespace

int FileExist(const char* file) { return ReadableSize(file) >= 0 ? 1 : 0; }

std::int64_t FileSize64(const char* file) { return std::max<std::int64_t>(ReadableSize(file), 0); }

int FileSize(const char* file) { return static_cast<int>(std::min<std::int64_t>(FileSize64(file), INT_MAX)); }

void MakeFile(const char* file) {
  Changing([&] { os::File::CreateTruncated(files::PathOf(file)); });
}

void DeleteFile(const char* file) {
  const std::string path = files::PathOf(file);
  struct stat st {};
  // Only files: a folder is DeleteDirectory's.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
}

void CopyFile(const char* source, const char* destination) {
  Changing([&] {
    const std::string name = files::MediaName(source);
    const CoreData* core = files::State().core;
    if (core != nullptr && core->prepareFile != nullptr) core->prepareFile(name.c_str());
    os::CopyFileNoReplace(files::PathOf(name.c_str()), files::PathOf(destination));
    if (core != nullptr && core->finishFile != nullptr) core->finishFile(name.c_str());
  });
}

void RenameFile(const char* oldName, const char* newName) {
  Changing([&] { os::MoveNoReplace(files::PathOf(oldName), files::PathOf(newName)); });
}

void MoveFile(const char* oldName, const char* newName) { RenameFile(oldName, newName); }

void WriteByteToFile(const char* file, std::int64_t position, int byte) {
  Changing([&] {
    os::File opened = os::File::OpenReadWrite(files::PathOf(file));
    if (!opened.ok() || !opened.isRegular() || position < 0 || position >= opened.size()) return;
    const auto value = static_cast<std::uint8_t>(byte);
    opened.writeAt(&value, 1, position);
  });
}

int ReadByteFromFile(const char* file, std::int64_t position) {
  files::FlushWriteSlots();
  os::File opened = os::File::OpenRead(files::PathOf(file));
  std::uint8_t value = 0;
  if (!opened.ok() || position < 0 || opened.readAt(&value, 1, position) != 1) return 0;
  return value;
}

}  // namespace zarvo
