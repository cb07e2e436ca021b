// The slots' container formats: file blocks (a length and a file's bytes), directory blocks
// (a tree of files) and memblock records (a length and a memblock's bytes).
//
// Lengths read from a file are unsigned and checked against the bytes left in it before
// anything is allocated or written; a file that is replaced is written under a temporary name
// and renamed over the old one only once complete. Names in a directory block are the file's
// own words: only plain relative names are written, each from the target folder's descriptor
// without following links, so no block can place a file outside the folder it was given.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"
#include "files/memblock_internal.h"
#include "files/state_internal.h"
#include "platform/os/directory.h"
#include "platform/os/file.h"

namespace zarvo::files {
namespace {

namespace os = platform::os;

constexpr std::size_t kMaxBlockName = 4096;  // a directory block's name, terminator included
constexpr std::uint64_t kMaxFileBlock = 0xFFFFFFFFull;
constexpr std::size_t kCopyChunk = 1 << 20;

// ---- Lengths ------------------------------------------------------------------------------------

bool ReadLength(Slot& slot, std::uint32_t& length) {
  if (slot.stream.read(&length, sizeof length) == sizeof length) return true;
  slot.end = true;
  return false;
}

// A length read from the slot that the rest of the file can hold; else the end flag is set.
bool ReadFittingLength(Slot& slot, std::uint32_t& length) {
  if (!ReadLength(slot, length)) return false;
  if (length <= slot.stream.remaining()) return true;
  slot.end = true;
  return false;
}

void WriteLength(SlotStream& stream, std::uint64_t length) {
  const auto word = static_cast<std::uint32_t>(length);
  stream.write(&word, sizeof word);
}

// ---- Copies between a slot and a file -------------------------------------------------------------

// Moves `count` bytes from the slot into `out`; false when either side fell short.
bool CopyOut(Slot& slot, os::File& out, std::uint64_t count) {
  std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(count, kCopyChunk));
  bool written = true;
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, chunk.size()));
    const std::size_t got = slot.stream.read(chunk.data(), want);
    written = written && out.write(chunk.data(), got);
    count -= got;
    if (got < want) {
      slot.end = true;
      return false;
    }
  }
  return written;
}

// Appends exactly `count` bytes of `in` (zeros for any the file no longer has).
void CopyIn(os::File& in, SlotStream& stream, std::uint64_t count) {
  std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(count, kCopyChunk));
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, chunk.size()));
    const std::int64_t got = in.ok() ? in.read(chunk.data(), want) : 0;
    if (got < static_cast<std::int64_t>(want)) std::fill(chunk.begin() + std::max<std::int64_t>(got, 0), chunk.end(), 0);
    stream.write(chunk.data(), want);
    count -= want;
  }
}

// Writes `count` bytes from the slot as `name` in the folder `folderFd`, replacing a file there
// only once all of them arrived; the bytes are read from the slot either way.
void SaveFromSlot(Slot& slot, int folderFd, const std::string& name, std::uint64_t count) {
  os::ReplacementFile file(folderFd, name);
  if (!file.ok()) {
    slot.stream.skip(count);
    return;
  }
  if (CopyOut(slot, file.file(), count)) file.commit();
}

// ---- Directory-block names ------------------------------------------------------------------------

bool IsDriveQualified(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The folders and file name of a block entry's name bytes (terminator included), or false for a
// name that is not a plain relative path: no terminator, a NUL before it, an empty part (so no
// leading, doubled or trailing separator), ".", "..", or a drive prefix.
bool SplitBlockName(std::string_view bytes, std::vector<std::string>& parts) {
  parts.clear();
  if (bytes.empty() || bytes.back() != '\0') return false;
  const std::string_view name = bytes.substr(0, bytes.size() - 1);
  if (name.find('\0') != std::string_view::npos || IsDriveQualified(name)) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(name.find('\\', start), name.find('/', start));
    const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    parts.emplace_back(part);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// Reads one directory-block entry and writes its file below `targetFd`; false when the block
// ended (or lied about its lengths), which ends the whole read.
bool ReadDirEntry(Slot& slot, int targetFd) {
  std::uint32_t nameLength = 0, fileLength = 0;
  if (!ReadFittingLength(slot, nameLength)) return false;
  if (nameLength == 0) return true;  // an entry without a name carries no file
  std::vector<std::string> parts;
  std::string name;
  if (nameLength <= kMaxBlockName) {
    name.resize(nameLength);
    slot.stream.read(name.data(), nameLength);
  } else {
    slot.stream.skip(nameLength);
  }
  if (!ReadFittingLength(slot, fileLength)) return false;
  if (!SplitBlockName(name, parts)) {
    slot.stream.skip(fileLength);  // refused: its file is passed over
    return true;
  }
  const std::string fileName = parts.back();
  parts.pop_back();
  os::File folder = os::OpenFolderBelow(targetFd, parts, true);
  if (!folder.ok()) {
    slot.stream.skip(fileLength);
    return true;
  }
  SaveFromSlot(slot, folder.fd(), fileName, fileLength);
  return true;
}

// ---- Memblock records -----------------------------------------------------------------------------

// The slot a memblock record command works on, after the checks they share (8213 slot number,
// 8204 closed slot, 5101 memblock number); null when one failed or there are no memblocks.
Slot* MemblockSlot(int slot, int memblock) {
  if (!memblock::Ready()) return nullptr;
  if (slot < 1 || slot > kSlotCount) {
    Report(kBadSlot);
    return nullptr;
  }
  Slot* open = OpenSlot(slot);
  if (open == nullptr) {
    Report(kSlotNotOpen);
    return nullptr;
  }
  if (memblock < 1 || memblock > memblock::kMaxFileNumber) {
    Report(kBadMemblockNumber);
    return nullptr;
  }
  return open;
}

// The memblock's bytes to write to a write slot, or null with 5103 or 8212 reported.
const std::uint8_t* MemblockToWrite(Slot& slot, int memblock) {
  const std::uint8_t* data = memblock::DataOf(memblock);
  if (data == nullptr) {
    Report(kNoMemblock);
    return nullptr;
  }
  if (!slot.stream.writing()) {
    Report(kMemblockWriteFailed);
    return nullptr;
  }
  return data;
}

// Fills a new memblock of `size` bytes from a read slot, as many bytes as it has (8211 when it
// has none to give).
void ReadIntoMemblock(Slot& slot, int memblock, std::uint64_t size) {
  std::uint8_t* data = memblock::MakeForFile(memblock, size);
  if (data == nullptr) return;
  std::uint64_t done = 0;
  while (done < size) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kCopyChunk));
    const std::size_t got = slot.stream.read(data + done, want);
    done += got;
    if (got < want) {
      slot.end = true;
      break;
    }
  }
}

}  // namespace
}  // namespace zarvo::files

namespace zarvo {

using files::Slot;
namespace os = platform::os;

// ---- File blocks --------------------------------------------------------------------------------

void WriteFileBlock(int slot, const char* file) {
  Slot* s = files::OpenSlot(slot);
  if (s == nullptr || !s->stream.writing()) return;
  files::FlushWriteSlots();
  os::File in = os::File::OpenRead(files::PathOf(file));
  if (!in.ok() || !in.isRegular()) return;
  const std::int64_t size = in.size();
  if (size < 0 || static_cast<std::uint64_t>(size) > files::kMaxFileBlock) return;  // a length holds 32 bits
  files::WriteLength(s->stream, static_cast<std::uint64_t>(size));
  files::CopyIn(in, s->stream, static_cast<std::uint64_t>(size));
}

void ReadFileBlock(int slot, const char* file) {
  Slot* s = files::OpenSlot(slot);
  if (s == nullptr || s->stream.writing()) return;
  const std::string path = files::PathOf(file);
  const std::string folder = os::ParentOf(path);
  const std::string name = path.substr(path.rfind('/') + 1);
  if (name.empty() || (!folder.empty() && !os::MakeFolders(folder))) return;
  std::uint32_t length = 0;
  if (!files::ReadFittingLength(*s, length)) return;  // a short block writes nothing
  const os::File folderFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.ok()) {
    files::SaveFromSlot(*s, folderFd.fd(), name, length);
  } else {
    s->stream.skip(length);
  }
  files::DropReadAhead();
}

// ---- Directory blocks ---------------------------------------------------------------------------

void WriteDirBlock(int slot, const char* folder) {
  Slot* s = files::OpenSlot(slot);
  if (s == nullptr || !s->stream.writing()) return;
  files::FlushWriteSlots();
  const std::string root = files::PathOf(folder);
  std::vector<os::TreeFile> found;
  if (!os::ListTreeFiles(root, found)) return;
  const os::File rootFd(::open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!rootFd.ok()) return;

  // Names are written with "\" between parts, so a part holding "\" could not be read back as
  // itself; such files, and files too large for a length, are left out.
  struct Entry {
    const os::TreeFile* file;
    std::string name;
  };
  std::vector<Entry> entries;
  for (const os::TreeFile& file : found) {
    std::string name;
    bool plain = static_cast<std::uint64_t>(file.size) <= files::kMaxFileBlock;
    for (const std::string& part : file.parts) {
      plain = plain && part.find('\\') == std::string::npos;
      name += (name.empty() ? "" : "\\") + part;
    }
    if (plain && name.size() < files::kMaxBlockName) entries.push_back({&file, std::move(name)});
  }

  files::WriteLength(s->stream, entries.size());
  for (const Entry& entry : entries) {
    files::WriteLength(s->stream, entry.name.size() + 1);
    s->stream.write(entry.name.c_str(), entry.name.size() + 1);
    files::WriteLength(s->stream, static_cast<std::uint64_t>(entry.file->size));
    const std::vector<std::string>& parts = entry.file->parts;
    os::File inFolder = os::OpenFolderBelow(rootFd.fd(), std::span(parts).first(parts.size() - 1), false);
    os::File in(inFolder.ok() ? ::openat(inFolder.fd(), parts.back().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1);
    if (in.ok() && !in.isRegular()) in.close();
    files::CopyIn(in, s->stream, static_cast<std::uint64_t>(entry.file->size));
  }
}

void ReadDirBlock(int slot, const char* folder) {
  Slot* s = files::OpenSlot(slot);
  if (s == nullptr || s->stream.writing()) return;
  // An empty folder name means the current folder (not the root a lone "\" would name).
  const std::string target = files::PathOf(folder);
  if (!target.empty() && !os::MakeFolders(target)) return;
  const os::File targetFd(::open(target.empty() ? "." : target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!targetFd.ok()) return;
  std::uint32_t count = 0;
  if (files::ReadLength(*s, count)) {
    for (std::uint32_t i = 0; i < count && files::ReadDirEntry(*s, targetFd.fd()); ++i) {
    }
  }
  files::DropReadAhead();
}

// ---- Memblock records ---------------------------------------------------------------------------

void WriteMemblock(int slot, int memblock) {
  Slot* s = files::MemblockSlot(slot, memblock);
  const std::uint8_t* data = s != nullptr ? files::MemblockToWrite(*s, memblock) : nullptr;
  if (data == nullptr) return;
  const std::uint64_t size = memblock::SizeOf(memblock);
  if (size > files::kMaxFileBlock) return files::Report(files::kMemblockWriteFailed);
  files::WriteLength(s->stream, size);
  s->stream.write(data, static_cast<std::size_t>(size));
}

void MakeFileFromMemblock(int slot, int memblock) {
  Slot* s = files::MemblockSlot(slot, memblock);
  const std::uint8_t* data = s != nullptr ? files::MemblockToWrite(*s, memblock) : nullptr;
  if (data != nullptr) s->stream.write(data, static_cast<std::size_t>(memblock::SizeOf(memblock)));
}

void ReadMemblock(int slot, int memblock) {
  Slot* s = files::MemblockSlot(slot, memblock);
  if (s == nullptr) return;
  std::uint32_t size = 0;
  // A record longer than the rest of the file leaves the memblock as it was.
  if (s->stream.writing() || !files::ReadFittingLength(*s, size)) return files::Report(files::kMemblockReadFailed);
  files::ReadIntoMemblock(*s, memblock, size);
}

void MakeMemblockFromFile(int memblock, int slot) {
  Slot* s = files::MemblockSlot(slot, memblock);
  if (s == nullptr) return;
  const std::int64_t size = s->stream.file().size();
  if (s->stream.writing() || size < 0) return files::Report(files::kMemblockReadFailed);
  files::ReadIntoMemblock(*s, memblock, static_cast<std::uint64_t>(size));
}

}  // namespace zarvo
