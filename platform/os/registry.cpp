// The user's registry store on disk: finding it, reading it when it changed, and replacing it
// atomically under a lock.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/registry.h"

namespace zarvo::platform::os {
namespace {

constexpr const char* kStoreName = "/registry";
constexpr const char* kLockName = "/registry.lock";
constexpr const char* kTemporaryName = "/registry.tmp";
constexpr const char* kDamagedName = "/registry.damaged";

// What identifies one version of the file: a writer's rename always makes a new one.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

FileIdentity IdentityOf(const struct stat& st) {
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The store as this process last read it, with the environment its path came from.
struct Cache {
  bool pathKnown = false;
  std::string xdg, home;  // XDG_CONFIG_HOME and HOME when the path was made
  std::string folder, file;
  bool loaded = false;
  FileIdentity identity;
  RegistryParse parse;
  void (*writeHook)() = nullptr;
};

Cache& State() {
  static Cache& cache = *new Cache;
  return cache;
}

bool SameText(const char* value, const std::string& kept) { return value == nullptr ? kept.empty() : kept == value; }

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// $XDG_CONFIG_HOME/zarvo, else $HOME/.config/zarvo (the password entry's home without HOME).
std::string StoreFolder(const char* xdg, const char* home) {
  if (Absolute(xdg)) return std::string(xdg) + "/zarvo";
  if (Absolute(home)) return std::string(home) + "/.config/zarvo";
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr && Absolute(entry.pw_dir)) {
    return std::string(entry.pw_dir) + "/.config/zarvo";
  }
  return {};
}

// Brings the paths up to date with the environment (a change starts the cache afresh).
Cache& Paths() {
  Cache& c = State();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (c.pathKnown && SameText(xdg, c.xdg) && SameText(home, c.home)) return c;
  void (*hook)() = c.writeHook;
  c = Cache{};
  c.writeHook = hook;
  c.pathKnown = true;
  c.xdg = xdg != nullptr ? xdg : "";
  c.home = home != nullptr ? home : "";
  c.folder = StoreFolder(xdg, home);
  if (!c.folder.empty()) c.file = c.folder + kStoreName;
  return c;
}

void Report(const std::string& file, const char* what) {
  std::fprintf(stderr, "zarvo: the registry store %s %s\n", file.c_str(), what);
}

void ReportDamage(const std::string& file, const RegistryParse& parse) {
  const std::string where = parse.line > 0 ? " at line " + std::to_string(parse.line) : std::string();
  std::fprintf(stderr, "zarvo: the registry store %s is damaged%s (%s); it reads as empty\n", file.c_str(),
               where.c_str(), parse.reason.c_str());
}

// The text of an open file, at most one byte past the store's limit (so a larger file shows).
bool ReadAll(int fd, std::string& text) {
  text.clear();
  char chunk[65536];
  while (text.size() <= kMaxRegistryBytes) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

// Reads the store file as it is now: its identity, and the parse (empty and Ok when missing).
FileIdentity ReadStore(const std::string& file, RegistryParse& parse, const FileIdentity* known) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    parse = RegistryParse{};
    return {};
  }
  struct stat st {};
  FileIdentity identity;
  if (::fstat(fd, &st) == 0) identity = IdentityOf(st);
  if (known != nullptr && identity.exists && identity == *known) {
    ::close(fd);
    return identity;
  }
  std::string text;
  if (!S_ISREG(st.st_mode) || !ReadAll(fd, text)) {
    parse = RegistryParse{RegistryParse::Status::Damaged, {}, 0, "not a readable file"};
  } else {
    parse = ParseRegistryStore(text);
  }
  ::close(fd);
  return identity;
}

// The cache, read again when the file was replaced since.
const Cache& Refreshed() {
  Cache& c = Paths();
  if (c.file.empty()) return c;
  const FileIdentity before = c.identity;
  c.identity = ReadStore(c.file, c.parse, c.loaded ? &before : nullptr);
  const bool changed = !c.loaded || !(c.identity == before);
  c.loaded = true;
  if (changed && c.parse.status == RegistryParse::Status::Damaged) ReportDamage(c.file, c.parse);
  if (changed && c.parse.status == RegistryParse::Status::Newer) {
    Report(c.file, "is of a newer version; it is not read");
  }
  return c;
}

// Makes the folder and any missing folders above it, each 0700.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An exclusive lock on the store's lock file, held while it lives.
class WriteLock {
 public:
  explicit WriteLock(const std::string& folder)
      : fd_(::open((folder + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
      }
    }
  }
  ~WriteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool WriteFully(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void FlushFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes the text as the new store: a flushed temporary file renamed over the old one.
bool Replace(const Cache& c, const std::string& text) {
  const std::string temporary = c.folder + kTemporaryName;
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool written = WriteFully(fd, text) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (c.writeHook != nullptr) c.writeHook();
  if (::rename(temporary.c_str(), c.file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  FlushFolder(c.folder);
  return true;
}

}  // namespace

const RegistryValue* FindRegistryValue(std::string_view folder, std::string_view name) {
  const Cache& c = Refreshed();
  if (c.parse.status != RegistryParse::Status::Ok) return nullptr;
  auto f = c.parse.store.find(folder);
  if (f == c.parse.store.end()) return nullptr;
  auto v = f->second.find(name);
  return v != f->second.end() ? &v->second : nullptr;
}

bool StoreRegistryValue(std::string_view folder, std::string_view name, const RegistryValue& value) {
  Cache& c = Paths();
  if (c.file.empty() || !MakeFolders(c.folder)) return false;
  WriteLock lock(c.folder);
  if (!lock.held()) return false;

  // Under the lock the file is read afresh: another program may have written since.
  RegistryParse current;
  ReadStore(c.file, current, nullptr);
  if (current.status == RegistryParse::Status::Newer) {
    Report(c.file, "is of a newer version; it is left as it is and nothing is stored");
    return false;
  }
  if (current.status == RegistryParse::Status::Damaged) {
    const std::string aside = c.folder + kDamagedName;
    if (::rename(c.file.c_str(), aside.c_str()) != 0) return false;
    Report(c.file, ("was damaged; it is kept as " + aside + " and a new store begins").c_str());
    current = RegistryParse{};
  }
  RegistryFolder& values = current.store[std::string(folder)];
  if (auto existing = values.find(name); existing != values.end()) {
    existing->second = value;
  } else {
    values.emplace(std::string(name), value);
  }
  const std::string text = FormatRegistryStore(current.store);
  if (text.size() > kMaxRegistryBytes) {
    Report(c.file, "would grow past 16 MiB; the value is not stored");
    return false;
  }
  if (!Replace(c, text)) {
    Report(c.file, (std::string("cannot be written: ") + std::strerror(errno)).c_str());
    return false;
  }
  struct stat st {};
  c.identity = ::stat(c.file.c_str(), &st) == 0 ? IdentityOf(st) : FileIdentity{};
  c.parse = std::move(current);
  c.loaded = true;
  return true;
}

std::string RegistryFilePath() { return Paths().file; }

void SetRegistryWriteHook(void (*hook)()) { State().writeHook = hook; }

}  // namespace zarvo::platform::os
