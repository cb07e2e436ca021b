// A media file as loaders open it: the name goes through the record's resolveMediaPath hook
// (the program's media folder first), prepareFile runs before reading and finishFile after it,
// whatever the outcome.
#pragma once

#include <string>

#include "core/core_data.h"

namespace zarvo {

class MediaFile {
 public:
  // A null name counts as "".
  MediaFile(const CoreData& core, const char* name);
  ~MediaFile();
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;

  // The path of this file system to open.
  const std::string& path() const { return path_; }

 private:
  const CoreData& core_;
  std::string name_;  // as the hooks see it
  std::string path_;
};

}  // namespace zarvo
