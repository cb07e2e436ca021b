// The object file commands: LoadObject (a ".kvo" file read whole, parsed, finished and textured
// from files next to it), SaveObject (a new file, never replacing one) and CloneObject (the
// source's image parsed into a new object that takes the source's textures and placement).
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "basic3d/basic3d.h"
#include "basic3d/object_file_internal.h"
#include "basic3d/state_internal.h"
#include "core/media_file_internal.h"
#include "image/image.h"
#include "image/image_internal.h"
#include "platform/os/paths.h"

namespace zarvo::basic3d {
namespace {

constexpr int kNoTextures = 1;  // LoadObject's texture mode that leaves the pictures unloaded

bool EndsWithIgnoringCase(const std::string& name, const char* ending) {
  const std::size_t n = std::strlen(ending);
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ending) == 0;
}

// The part after the last dot (empty without one).
std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, ImageBytes& out) {
  // Not blocking: opening a pipe by that name would otherwise wait for a writer for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FileRead::CannotOpen;
  FileRead result = FileRead::Unreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result = FileRead::CannotOpen;  // a folder or a device is no file to read
  } else if (st.st_size <= kMaxImageBytes && out.allocate(static_cast<std::size_t>(st.st_size))) {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == out.size()) result = FileRead::Read;
  }
  ::close(fd);
  return result;
}

namespace {

// ---- Textures named by a file -----------------------------------------------------------------------
// A name stored in a file chooses which file is opened, so it only reaches below the object's
// folder or the media folder: an absolute name, a drive prefix or a ".." component is cut down
// to its last component.
std::string ContainedName(const std::string& stored) {
  std::string name = stored.substr(0, stored.find('\0'));
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  bool outside = !name.empty() && name[0] == '/';
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    outside = true;
    name.erase(0, 2);
  }
  for (std::size_t start = 0; start <= name.size() && !outside;) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    outside = name.compare(start, end - start, "..") == 0;
    start = end + 1;
  }
  const std::size_t slash = name.rfind('/');
  if (outside && slash != std::string::npos) name.erase(0, slash + 1);
  return name;
}

// The texture's file: in the object file's folder, then in the media folder; empty when neither has it.
std::string FindTextureFile(const std::string& stored, const std::string& folder) {
  const std::string name = ContainedName(stored);
  if (name.empty()) return {};
  const CoreData* core = State().core;
  std::string media = core != nullptr ? std::string(core->rootFolder, strnlen(core->rootFolder, sizeof core->rootFolder))
                                      : std::string();
  media += "\\media\\";
  for (const std::string& candidate : {folder + "/" + name, media + name}) {
    const std::string path = platform::os::ResolvePath(candidate);
    if (platform::os::IsReadableRegularFile(path)) return path;
  }
  return {};
}

// Each slot shows the picture its name finds; a name not found leaves the slot untextured.
void LoadTextures(ObjectRecord& object, const std::string& folder, int textureFlag) {
  for (MeshRecord* mesh : object.meshes) {
    for (TextureSlot& slot : mesh->slots) {
      const std::string path = FindTextureFile(slot.name, folder);
      if (path.empty()) continue;
      const int image = image::FindOrLoadImage(path.c_str(), 0, textureFlag);
      if (image == 0) continue;
      slot.image = image;
      slot.texture = GetImageTexture(image);
    }
  }
}

// ---- Cloning --------------------------------------------------------------------------------------
// What the image does not carry: textures, the settings the format has no block for, bounds.
void TakeMeshSettings(const MeshRecord& from, MeshRecord& to) {
  to.flags = from.flags;
  to.slots = from.slots;
  to.ranges = from.ranges;
  to.alphaValue = from.alphaValue;
  to.alphaFactor = from.alphaFactor;
  to.collision = from.collision;
}

// The source's image parsed into a new record; null when it cannot be built.
std::unique_ptr<ObjectRecord> CopyThroughImage(const ObjectRecord& source) {
  ImageBytes image;
  if (!BuildObjectImage(source, image)) return nullptr;
  return ParseObjectImage(image.data(), image.size());
}

// Stores a parsed record under `id` and finishes it. Memory that runs out on the way (a large
// file's rest copies) takes the object out again: 7018, and the id stays free.
ObjectRecord* FinishRecord(int id, std::unique_ptr<ObjectRecord> record) {
  try {
    ObjectRecord* object = AdoptObject(id, std::move(record));
    return Finish(*object, -1) ? object : nullptr;
  } catch (const std::bad_alloc&) {
    DestroyObject(id);
    Report(kBadObjectFile);
    return nullptr;
  }
}

// ---- Writing a new file -----------------------------------------------------------------------------
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Creates `path` exclusively and writes it; a failed write removes it again.
NewFile WriteInPlace(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? NewFile::Exists : NewFile::Failed;
  const bool written = WriteAll(fd, bytes, size);
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    return NewFile::Failed;
  }
  return NewFile::Written;
}

// A fresh name beside `path` for the temporary.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  return FolderOf(path) + "/.zarvo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(now % 1000000007ULL) + ".tmp";
}

}  // namespace

NewFile WriteNewFile(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  std::string temporary;
  NewFile made = NewFile::Exists;
  for (int attempt = 0; attempt < 16 && made == NewFile::Exists; ++attempt) {
    temporary = TemporaryName(path);
    made = WriteInPlace(temporary, bytes, size);
  }
  if (made != NewFile::Written) return NewFile::Failed;
  // link never replaces an existing file, so one that appeared meanwhile stays as it was.
  const int linked = ::link(temporary.c_str(), path.c_str());
  const int error = errno;
  ::unlink(temporary.c_str());
  if (linked == 0) return NewFile::Written;
  if (error == EEXIST) return NewFile::Exists;
  // File systems without hard links: create the file itself exclusively instead.
  if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK) return WriteInPlace(path, bytes, size);
  return NewFile::Failed;
}

}  // namespace zarvo::basic3d

// ---- Commands -------------------------------------------------------------------------------------
namespace zarvo {
using namespace basic3d;

void LoadObject(const char* file, int id, int textureMode, int textureFlag) {
  if (!CheckNewId(id)) return;
  const CoreData* core = State().core;
  if (core == nullptr) return Report(kCannotOpen);
  const std::string name = file != nullptr ? file : "";
  const std::string extension = Extension(name);
  ImageBytes bytes;
  std::string folder;
  {
    MediaFile media(*core, name.c_str());
    const FileRead read = ReadWholeFile(media.path(), bytes);
    if (read == FileRead::CannotOpen && strcasecmp(extension.c_str(), "md3") != 0) return Report(kCannotOpen);
    // Other model formats need their importers; until then they fail as an unreadable file does.
    if (read != FileRead::Read || strcasecmp(extension.c_str(), "kvo") != 0) return Report(kBadObjectFile);
    folder = FolderOf(media.path());
  }
  std::unique_ptr<ObjectRecord> record = ParseObjectImage(bytes.data(), bytes.size());
  bytes.release();
  if (!record) return Report(kBadObjectFile);
  ObjectRecord* object = FinishRecord(id, std::move(record));
  if (object != nullptr && textureMode != kNoTextures) LoadTextures(*object, folder, textureFlag);
}

void SaveObject(const char* file, int id) {
  const ObjectRecord* object = CheckOrdinaryObject(id);
  if (object == nullptr) return;
  const std::string name = file != nullptr ? file : "";
  if (!EndsWithIgnoringCase(name, ".kvo")) return Report(kNotObjectFileName);
  const std::string path = platform::os::ResolvePath(name);
  if (Exists(path)) return Report(kFileExists);
  ImageBytes image;
  if (!BuildObjectImage(object->source(), image)) return;  // beyond the format's sizes or memory: nothing written
  // A file that cannot be created fails quietly.
  if (WriteNewFile(path, image.data(), image.size()) == NewFile::Exists) Report(kFileExists);
}

void CloneObject(int id, int source, int /*shareAnimation*/) {
  if (!CheckNewId(id)) return;
  const ObjectRecord* from = CheckObject(source);
  if (from == nullptr) return;
  const ObjectRecord& original = from->source();  // an instance is cloned as its master
  std::unique_ptr<ObjectRecord> record = CopyThroughImage(original);
  if (!record) return Report(kBadObjectFile);
  ObjectRecord* copy = FinishRecord(id, std::move(record));
  if (copy == nullptr) return;
  copy->collision = original.collision;
  for (std::size_t i = 0; i < copy->meshes.size() && i < original.meshes.size(); ++i) {
    TakeMeshSettings(*original.meshes[i], *copy->meshes[i]);
  }
  copy->placement = original.placement;
  copy->placement.stale = true;
}

}  // namespace zarvo
