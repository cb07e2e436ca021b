/*
 * Wraps POSIX descriptors in File, which owns one descriptor and closes it when the File is
 * destroyed or moved over; every open adds O_CLOEXEC. ReplacementFile creates a uniquely named
 * temporary beside its target and renames it over the target on commit, or removes it when
 * dropped. CopyFileNoReplace and MoveNoReplace refuse an existing destination by relying on calls
 * that fail when the name exists (link, linkat, renameat2 with RENAME_NOREPLACE) instead of
 * checking first. CopyContents moves bytes in the kernel with copy_file_range and falls back to a
 * read and write loop.
 */
#include "platform/os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

namespace zarvo::platform::os {
namespace {

constexpr int kOpenFlags = O_CLOEXEC;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file

File OpenWith(const std::string& path, int flags) {
  return File(::open(path.c_str(), flags | kOpenFlags, kNewFileMode));
}

// A name no other file in the folder has: hidden, and unlike any name a program would choose.
std::string TemporaryName() {
  // The counter separates names within one process and the pid separates processes. The atomic
  // gives each thread a distinct value.
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  char name[64];
  std::snprintf(name, sizeof name, ".zarvo-%d-%u-%08x.tmp", static_cast<int>(::getpid()), counter++, salt);
  return name;
}

// Copies the rest of `from` into `to`, kernel to kernel where it can.
bool CopyContents(int from, int to) {
  for (;;) {
    // Null offsets make both descriptors' own offsets advance, so a return of 0 means the source
    // has ended.
    const ssize_t moved = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (moved == 0) return true;
    if (moved > 0) continue;
    if (errno == EINTR) continue;
    // These errors fall through to the buffered copy. Any other error fails the copy.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    break;
  }
  std::vector<char> buffer(1 << 20);
  // The Files only borrow the caller's descriptors; release below hands them back unclosed.
  // Reading continues from where copy_file_range left the offsets.
  File in(from), out(to);
  bool done = false;
  for (;;) {
    const std::int64_t got = in.read(buffer.data(), buffer.size());
    if (got < 0) break;
    // done becomes true only at the end of the source, so a read or write error returns false.
    if (got == 0) {
      done = true;
      break;
    }
    if (!out.write(buffer.data(), static_cast<std::size_t>(got))) break;
  }
  in.release();
  out.release();
  return done;
}

}  // namespace

// ---- File -------------------------------------------------------------------------------------

File& File::operator=(File&& other) noexcept {
  // Without the self-check, close() would shut the descriptor before release() could take it.
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

File File::OpenRead(const std::string& path) { return OpenWith(path, O_RDONLY); }
File File::OpenReadWrite(const std::string& path) { return OpenWith(path, O_RDWR); }
File File::CreateNew(const std::string& path) { return OpenWith(path, O_WRONLY | O_CREAT | O_EXCL); }
File File::CreateTruncated(const std::string& path) { return OpenWith(path, O_WRONLY | O_CREAT | O_TRUNC); }

int File::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void File::close() {
  // Resetting to -1 makes a second close, or the destructor, do nothing.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::int64_t File::read(void* into, std::size_t size) {
  auto* bytes = static_cast<char*>(into);
  std::size_t done = 0;
  // Loops over short reads. If 100 bytes are asked for and the reads give 60 and then 0, the
  // result is 60. An error after some bytes returns the count so far.
  while (done < size) {
    const ssize_t got = ::read(fd_, bytes + done, size - done);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<std::int64_t>(done) : -1;
    }
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

bool File::write(const void* from, std::size_t size) {
  const auto* bytes = static_cast<const char*>(from);
  while (size > 0) {
    const ssize_t put = ::write(fd_, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, so the loop cannot spin forever.
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

std::int64_t File::readAt(void* into, std::size_t size, std::int64_t offset) {
  ssize_t got;
  do {
    got = ::pread(fd_, into, size, offset);
  } while (got < 0 && errno == EINTR);
  return got;
}

std::int64_t File::writeAt(const void* from, std::size_t size, std::int64_t offset) {
  ssize_t put;
  do {
    put = ::pwrite(fd_, from, size, offset);
  } while (put < 0 && errno == EINTR);
  return put;
}

// lseek returns the new offset, so success means it equals the position asked for.
bool File::seek(std::int64_t position) { return ::lseek(fd_, position, SEEK_SET) == position; }

std::int64_t File::size() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool File::isRegular() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

// ---- ReplacementFile --------------------------------------------------------------------------

ReplacementFile::ReplacementFile(int folderFd, std::string name)
    : folderFd_(folderFd), name_(std::move(name)) {
  // Up to 8 names are tried. Only EEXIST moves on to the next one; any other error stops, leaving
  // file_ empty and ok() false.
  for (int attempt = 0; attempt < 8 && !file_.ok(); ++attempt) {
    temporary_ = TemporaryName();
    file_ = File(::openat(folderFd_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags,
                          kNewFileMode));
    if (!file_.ok() && errno != EEXIST) break;
  }
}

// commit() closes file_, so only an uncommitted temporary is removed here.
ReplacementFile::~ReplacementFile() {
  if (file_.ok()) {
    file_.close();
    ::unlinkat(folderFd_, temporary_.c_str(), 0);
  }
}

bool ReplacementFile::commit() {
  if (!file_.ok()) return false;
  // Closing first finishes the writes and keeps the destructor from unlinking after commit.
  file_.close();
  if (::renameat(folderFd_, temporary_.c_str(), folderFd_, name_.c_str()) == 0) return true;
  ::unlinkat(folderFd_, temporary_.c_str(), 0);
  return false;
}

// ---- Whole files ------------------------------------------------------------------------------

bool CopyFileNoReplace(const std::string& from, const std::string& to) {
  File source = File::OpenRead(from);
  struct stat st {};
  if (!source.ok() || ::fstat(source.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // For example, "dir/x" gives "dir" and "x" gives ".".
  const std::string folder = ParentOf(to).empty() ? "." : ParentOf(to);

  // An unnamed file in the destination's folder is given the name only once complete; where
  // the file system has no unnamed files, a hidden temporary is linked and then removed.
  File copy(::open(folder.c_str(), O_TMPFILE | O_WRONLY | kOpenFlags, st.st_mode & 07777));
  if (copy.ok()) {
    if (!CopyContents(source.fd(), copy.fd())) return false;
    ::fchmod(copy.fd(), st.st_mode & 07777);
    // The /proc/self/fd path with AT_SYMLINK_FOLLOW names the unnamed file. linkat fails with
    // EEXIST when `to` exists.
    const std::string self = "/proc/self/fd/" + std::to_string(copy.fd());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Any other failure falls through to the named temporary.
    if (errno == EEXIST) return false;
  }
  // The temporary sits in the destination's folder so that link() stays on one file system.
  const std::string temporary = (folder == "." ? "" : folder + "/") + TemporaryName();
  File named = File::CreateNew(temporary);
  if (!named.ok()) return false;
  // The O_TMPFILE attempt may have moved the source's offset.
  source.seek(0);
  const bool copied = CopyContents(source.fd(), named.fd());
  if (copied) ::fchmod(named.fd(), st.st_mode & 07777);
  named.close();
  // link() fails when `to` exists, so nothing is replaced. The temporary is unlinked either way.
  const bool linked = copied && ::link(temporary.c_str(), to.c_str()) == 0;
  ::unlink(temporary.c_str());
  return linked;
}

bool MoveNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int error = errno;
  struct stat st {};
  // The fallbacks apply only to regular files; lstat makes a link fail here.
  if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (error == EXDEV) return CopyFileNoReplace(from, to) && ::unlink(from.c_str()) == 0;
  // A file system without the no-replace rename: a new link refuses an existing name too.
  if (error == EINVAL) return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
  return false;
}

bool MakeFolders(const std::string& path) {
  // Starting after a leading '/' keeps "/" from being made. For example, "/a/b" makes "/a" and
  // then "/a/b".
  std::size_t pos = path.empty() || path[0] != '/' ? 0 : 1;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    // Empty parts, from "//" or a trailing slash, are skipped.
    if (end > pos) {
      const std::string prefix = path.substr(0, end);
      // An existing file also gives EEXIST, so the final stat checks that the whole path is a
      // folder.
      if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    pos = end + 1;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // For example, "/x" gives "/", "a/b/c" gives "a/b" and "c" gives "".
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace zarvo::platform::os
