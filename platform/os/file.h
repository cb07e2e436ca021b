// Files of this file system as the file module uses them: open descriptors (always
// close-on-exec), whole-file operations that never replace what they must not, and files
// written under a temporary name and put in place only when complete.
//
// Paths here are native paths (see paths.h for the Windows-style names programs pass).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvo::platform::os {

// ---- Open files ---------------------------------------------------------------------------------
// An open file descriptor, closed with the object.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  ~File() { close(); }
  File(File&& other) noexcept : fd_(other.release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static File OpenRead(const std::string& path);       // an existing file, for reading
  static File OpenReadWrite(const std::string& path);  // an existing file, for patching in place
  static File CreateNew(const std::string& path);      // a file that must not exist yet
  static File CreateTruncated(const std::string& path);  // made, or emptied when it exists

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int release();
  void close();

  // Reads until `size` bytes arrived or the file ended; the count read, -1 on an error.
  std::int64_t read(void* into, std::size_t size);
  // Writes every byte (retrying short writes); false on an error.
  bool write(const void* from, std::size_t size);
  // One positioned read or write of a single stretch; the count moved, -1 on an error.
  std::int64_t readAt(void* into, std::size_t size, std::int64_t offset);
  std::int64_t writeAt(const void* from, std::size_t size, std::int64_t offset);
  bool seek(std::int64_t position);
  std::int64_t size() const;  // -1 when it cannot be told
  bool isRegular() const;

 private:
  int fd_ = -1;
};

// ---- Files written whole, then put in place -------------------------------------------------------
// A new file written under a temporary name in the folder `folderFd` (AT_FDCWD: the current
// folder) and renamed over `name` by commit(), replacing a file (or a link, never its target)
// of that name. Dropped without commit, the temporary is removed: the old file stays as it was.
class ReplacementFile {
 public:
  ReplacementFile(int folderFd, std::string name);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool ok() const { return file_.ok(); }
  File& file() { return file_; }
  // Puts the file in place; false (the temporary removed) when it cannot be.
  bool commit();

 private:
  int folderFd_;
  std::string name_;
  std::string temporary_;
  File file_;
};

// ---- Whole files ----------------------------------------------------------------------------------
// Copies `from` to `to` through a temporary beside `to`, linked into place only when `to` does
// not exist (an existing destination is never replaced, even one made meanwhile).
bool CopyFileNoReplace(const std::string& from, const std::string& to);
// Renames `from` to `to` unless `to` exists; across file systems a file is copied (without
// replacing) and the original removed.
bool MoveNoReplace(const std::string& from, const std::string& to);

// Creates every missing folder of `path` (which names a folder), one level at a time.
bool MakeFolders(const std::string& path);
// The part of a native path before its last '/', "" when it has none ("/" for "/x").
std::string ParentOf(std::string_view path);

}  // namespace zarvo::platform::os
