#include "core/media_file_internal.h"

#include <cstring>

#include "platform/os/paths.h"

namespace zarvo {

MediaFile::MediaFile(const CoreData& core, const char* name) : core_(core), name_(name != nullptr ? name : "") {
  // The hook works in a buffer of fixed size; a longer name cannot be in the media folder's
  // reach and is used as it is.
  if (core_.resolveMediaPath != nullptr && name_.size() < kMaxPathBuffer) {
    char buffer[kMaxPathBuffer] = {};
    std::memcpy(buffer, name_.c_str(), name_.size() + 1);
    core_.resolveMediaPath(buffer);
    name_ = buffer;
  }
  path_ = platform::os::ResolvePath(name_);
  if (core_.prepareFile != nullptr) core_.prepareFile(name_.c_str());
}

MediaFile::~MediaFile() {
  if (core_.finishFile != nullptr) core_.finishFile(name_.c_str());
}

}  // namespace zarvo
