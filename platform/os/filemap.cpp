#include "platform/os/filemap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace zarvo::platform::os {
namespace {

// Object names stay well inside NAME_MAX (255) once the prefix is added.
constexpr std::size_t kMaxEncodedBytes = 200;

bool KeptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// 64-bit FNV-1a: names are not secrets, the hash only has to tell long names apart.
std::uint64_t Hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

}  // namespace

std::string FilemapObjectName(std::string_view name) {
  std::string encoded;
  for (unsigned char c : name) {
    if (KeptAsIs(c)) {
      encoded += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      encoded += escape;
    }
  }
  if (encoded.size() > kMaxEncodedBytes) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Hash(name)));
    encoded = encoded.substr(0, kMaxEncodedBytes - 20) + hash;
  }
  return "/zarvo-" + std::to_string(::getuid()) + "-" + encoded;
}

std::uint8_t* OpenFilemap(std::string_view name) {
  static std::map<std::string, std::uint8_t*, std::less<>> open;
  const std::string object = FilemapObjectName(name);
  if (const auto found = open.find(object); found != open.end()) return found->second;

  const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat st {};
  // A map another program made is grown to full size (never shrunk); new bytes read as zero.
  const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     (st.st_size >= static_cast<off_t>(kFilemapBytes) ||
                      ::ftruncate(fd, static_cast<off_t>(kFilemapBytes)) == 0);
  void* bytes = sized ? ::mmap(nullptr, kFilemapBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  ::close(fd);  // the mapping keeps the object open
  if (bytes == MAP_FAILED) return nullptr;
  return open[object] = static_cast<std::uint8_t*>(bytes);
}

}  // namespace zarvo::platform::os
