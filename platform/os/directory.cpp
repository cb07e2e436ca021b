/*
 * Lists, walks and removes folders through open folder descriptors and the *at calls, so each step
 * is taken relative to a folder already opened rather than a path resolved again. NamesIn reads
 * the raw names from a duplicated descriptor. ListFolder describes those names with statx and
 * sorts them with SearchOrder. AddTreeFiles recurses with one shared prefix vector, pushing each
 * name before it is handled and popping it afterwards. RemoveTree normalises its path, opens the
 * parent, and hands the folder to RemoveContents, which empties it depth first. Drives reads the
 * mount table.
 */
#include "platform/os/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/os/file.h"

namespace zarvo::platform::os {
namespace {

bool IsDotName(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Describes `name` in the folder `folderFd` by what it points at, or by itself when that fails.
bool Describe(int folderFd, const char* name, FolderEntry& entry) {
  // The first statx follows a link. When the link's target is missing, the second call describes
  // the link itself, so a dangling link still gets an entry.
  struct statx st {};
  const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
  if (::statx(folderFd, name, AT_STATX_SYNC_AS_STAT, mask, &st) != 0 &&
      ::statx(folderFd, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, mask, &st) != 0) {
    return false;
  }
  entry.name = name;
  entry.directory = S_ISDIR(st.stx_mode);
  entry.size = static_cast<std::int64_t>(st.stx_size);
  entry.writeTime = st.stx_mtime.tv_sec;
  entry.accessTime = st.stx_atime.tv_sec;
  // STATX_BTIME is set in stx_mask only when the file system reported a birth time.
  entry.creationTime = (st.stx_mask & STATX_BTIME) != 0 ? st.stx_btime.tv_sec : st.stx_ctime.tv_sec;
  return true;
}

// "." and ".." first, then ignoring case (ties by bytes, so the order is always the same).
bool SearchOrder(const FolderEntry& a, const FolderEntry& b) {
  // Ranks "." as 0, ".." as 1 and every other name as 2. For "B" and "a", strcasecmp puts "a"
  // first. "A" and "a" fold equal, so the byte comparison puts "A" (0x41) first.
  const int dotsA = a.name == "." ? 0 : a.name == ".." ? 1 : 2;
  const int dotsB = b.name == "." ? 0 : b.name == ".." ? 1 : 2;
  if (dotsA != dotsB) return dotsA < dotsB;
  const int folded = ::strcasecmp(a.name.c_str(), b.name.c_str());
  return folded != 0 ? folded < 0 : a.name < b.name;
}

// The names in an open folder other than "." and "..", read through a descriptor of its own.
bool NamesIn(const File& folder, std::vector<std::string>& names) {
  // closedir closes the descriptor that fdopendir took, so a duplicate is handed over and the
  // caller's File stays open. The duplicate shares the file offset, hence the rewind to 0.
  const int fd = ::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  ::lseek(fd, 0, SEEK_SET);
  DIR* dir = ::fdopendir(fd);
  // On failure fdopendir has not taken the descriptor, so it is closed here.
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsDotName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

// Empties the folder `name` inside `parentFd`, depth levels below the folder RemoveTree was given.
bool RemoveContents(int parentFd, const std::string& name, int depth) {
  // Past kMaxRemoveDepth this returns false and leaves whatever was already removed.
  if (depth > kMaxRemoveDepth) return false;
  const File folder(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::vector<std::string> names;
  if (!folder.ok() || !NamesIn(folder, names)) return false;
  for (const std::string& child : names) {
    struct stat st {};
    // Not following links means a link inside the tree is unlinked as an entry and its target is
    // never touched.
    if (::fstatat(folder.fd(), child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      // The child folder is emptied first because AT_REMOVEDIR only removes an empty folder.
      if (!RemoveContents(folder.fd(), child, depth + 1) || ::unlinkat(folder.fd(), child.c_str(), AT_REMOVEDIR) != 0) {
        return false;
      }
    } else if (::unlinkat(folder.fd(), child.c_str(), 0) != 0) {
      return false;
    }
  }
  return true;
}

// Mount-table fields escape space, tab, newline and backslash as three octal digits.
std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
        // For example, "\040" becomes byte 32, a space, and i skips the three digits.
        out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// When there is no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is returned.
// "a/b" gives "b".
std::string LastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

constexpr unsigned kLoopMajor = 7;

bool IsBlockDevice(unsigned major, unsigned minor) {
  if (major == 0 || major == kLoopMajor) return false;  // 0: no device (tmpfs, overlay, proc ...)
  struct stat st {};
  // A device counts only when sysfs has an entry for it. Device 8:1, for example, checks
  // "/sys/dev/block/8:1".
  const std::string entry = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  return ::stat(entry.c_str(), &st) == 0;
}

// Adds the regular files below the open folder `fd` (whose path from the root is `prefix`).
void AddTreeFiles(const File& folder, std::vector<std::string>& prefix, std::vector<TreeFile>& files) {
  std::vector<std::string> names;
  if (!NamesIn(folder, names)) return;
  std::vector<FolderEntry> entries;
  // Only the names are filled in, since SearchOrder reads nothing else.
  for (std::string& name : names) entries.push_back(FolderEntry{.name = std::move(name)});
  std::sort(entries.begin(), entries.end(), SearchOrder);
  for (const FolderEntry& entry : entries) {
    struct stat own {}, target {};
    // The entry's own type, taken without following links, decides whether to recurse. A link to a
    // folder is therefore not entered.
    if (::fstatat(folder.fd(), entry.name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // The prefix is shared with every recursive call and popped below, so each sibling sees the
    // same path.
    prefix.push_back(entry.name);
    if (S_ISDIR(own.st_mode)) {
      // prefix.size() already counts this folder, so a folder deeper than kMaxTreeDepth gets -1,
      // an empty File, and is skipped.
      const File child(prefix.size() <= kMaxTreeDepth
                           ? ::openat(folder.fd(), entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                           : -1);
      if (child.ok()) AddTreeFiles(child, prefix, files);
    } else if (::fstatat(folder.fd(), entry.name.c_str(), &target, 0) == 0 && S_ISREG(target.st_mode)) {
      files.push_back(TreeFile{prefix, static_cast<std::int64_t>(target.st_size)});
    }
    prefix.pop_back();
  }
}

}  // namespace

bool ListTreeFiles(const std::string& root, std::vector<TreeFile>& files) {
  files.clear();
  const File folder(::open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.ok()) return false;
  std::vector<std::string> prefix;
  AddTreeFiles(folder, prefix, files);
  return true;
}

File OpenFolderBelow(int rootFd, std::span<const std::string> parts, bool create) {
  // The duplicate gives the returned File a descriptor of its own, while the caller keeps rootFd.
  File folder(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
  for (const std::string& part : parts) {
    if (!folder.ok()) break;
    // The result of mkdirat is not checked, because an existing folder fails with EEXIST. The
    // openat that follows decides, and if it fails the loop stops with an empty File.
    if (create) ::mkdirat(folder.fd(), part.c_str(), 0777);
    folder = File(::openat(folder.fd(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return folder;
}

std::string CurrentFolder() {
  std::string folder(256, '\0');
  // The buffer doubles on ERANGE (256, 512, 1024 ...) until the path fits; any other error gives
  // "".
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return {};
    folder.resize(folder.size() * 2);
  }
  // Cuts the string at the terminator getcwd wrote.
  folder.resize(folder.find('\0'));
  return folder;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  entries.clear();
  const File folder(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // NamesIn leaves out "." and "..", so they are seeded here to be described and sorted like any
  // other name.
  std::vector<std::string> names{".", ".."};
  if (!folder.ok() || !NamesIn(folder, names)) return false;
  for (const std::string& name : names) {
    FolderEntry entry;
    // A name that can no longer be described, for example one removed since it was read, is left
    // out.
    if (Describe(folder.fd(), name.c_str(), entry)) entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), SearchOrder);
  return true;
}

std::vector<std::string> Drives() {
  // "/" comes first, and the search below keeps any mount point from being listed twice.
  std::vector<std::string> drives{"/"};
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    // id parent major:minor root mount-point ...
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    // Lines with fewer than five fields are skipped.
    if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
    unsigned major = 0, minor = 0;
    if (std::sscanf(device.c_str(), "%u:%u", &major, &minor) != 2 || !IsBlockDevice(major, minor)) continue;
    const std::string point = Unescape(mountPoint);
    if (std::find(drives.begin(), drives.end(), point) == drives.end()) drives.push_back(point);
  }
  return drives;
}

bool RemoveTree(const std::string& given) {
  std::string path = given;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  // For example, "a/b" gives parent "a" and name "b", while "b" gives an empty parent, which is
  // opened below as ".".
  std::string parent = ParentOf(path);
  std::string name = LastPart(path);
  if (IsDotName(name.c_str())) {
    // "." or ".." as the last part: the folder they stand for, by its own name.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return false;
    path = real;
    std::free(real);
    parent = ParentOf(path);
    name = LastPart(path);
  }
  // This refuses "/" itself, including a "." or ".." path that realpath turned into "/".
  if (path == "/" || name.empty()) return false;
  char* real = ::realpath(path.c_str(), nullptr);
  // Catches a path whose real location is "/" even though its text is not.
  const bool isRoot = real != nullptr && std::strcmp(real, "/") == 0;
  std::free(real);
  File folder(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!folder.ok() || ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A link is removed itself and its target is left alone. This check comes before isRoot, so a
  // link to "/" can still be removed.
  if (S_ISLNK(st.st_mode)) return ::unlinkat(folder.fd(), name.c_str(), 0) == 0;
  if (!S_ISDIR(st.st_mode) || isRoot) return false;
  return RemoveContents(folder.fd(), name, 0) && ::unlinkat(folder.fd(), name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace zarvo::platform::os
