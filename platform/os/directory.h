// Folders of this file system as the file module lists, walks and removes them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/os/file.h"

namespace zarvo::platform::os {

// The current folder's full path, "" when it cannot be told.
std::string CurrentFolder();

// ---- Listings -------------------------------------------------------------------------------------
// One entry of a folder listing. Times are seconds since the epoch; a link is described by what
// it points at (by itself when that is missing).
struct FolderEntry {
  std::string name;
  bool directory = false;
  std::int64_t size = 0;
  std::int64_t writeTime = 0;
  std::int64_t accessTime = 0;
  std::int64_t creationTime = 0;  // birth time where the file system keeps one, else change time
};

// The entries of a folder in the order a search lists them: "." and ".." first, then every
// other name sorted ignoring case. False when the folder cannot be read.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries);

// ---- Drives ---------------------------------------------------------------------------------------
// "/" and then the mount point of every block device (loop devices left out), once each.
std::vector<std::string> Drives();

// ---- Trees ----------------------------------------------------------------------------------------
// How deep walks go below the folder they start from.
inline constexpr int kMaxTreeDepth = 256;

// A regular file below a folder: the names of the folders leading to it, then its own name.
struct TreeFile {
  std::vector<std::string> parts;
  std::int64_t size = 0;
};
// Every regular file below `root` (links to files count as files), depth first in search order
// with folders entered where they are listed; links to folders are not followed, and nothing
// deeper than kMaxTreeDepth levels is listed. False when `root` cannot be opened as a folder.
bool ListTreeFiles(const std::string& root, std::vector<TreeFile>& files);

// The folder reached from `rootFd` through the folders `parts`, one below the other, never
// following a link; with `create`, missing folders are made on the way. An empty File when a
// part cannot be opened (or made).
File OpenFolderBelow(int rootFd, std::span<const std::string> parts, bool create);

// ---- Removing a tree ------------------------------------------------------------------------------
// How deep RemoveTree goes below the folder it was given before it gives up.
inline constexpr int kMaxRemoveDepth = 256;

// Removes the folder `path` and everything below it, working from folder descriptors (the
// current folder never changes) and never following a link: a link named by `path` is removed
// itself, links inside the tree are removed as entries. Stops at the first folder that cannot
// be opened or removed. True only when `path` is gone. "/" is refused.
bool RemoveTree(const std::string& path);

}  // namespace zarvo::platform::os
