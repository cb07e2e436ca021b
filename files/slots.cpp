// File slots: opening and closing, typed values, lines, skips, and the buffering promises the
// commands that work on files by name rely on.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "core/core_data.h"
#include "files/files.h"
#include "files/state_internal.h"
#include "platform/os/file.h"

namespace zarvo::files {

void FlushWriteSlots() {
  for (int n = 1; n <= kSlotCount; ++n) {
    SlotStream& stream = State().slots[n].stream;
    if (stream.open() && stream.writing()) stream.flush();
  }
}

void DropReadAhead() {
  for (int n = 1; n <= kSlotCount; ++n) State().slots[n].stream.dropReadAhead();
}

Slot* OpenSlot(int slot) {
  if (slot < 1 || slot > kSlotCount || !State().slots[slot].stream.open()) return nullptr;
  return &State().slots[slot];
}

namespace {

// A slot open for reading, or null; reads from any other slot come back empty.
Slot* ReadSlot(int slot) {
  Slot* s = OpenSlot(slot);
  return s != nullptr && !s->stream.writing() ? s : nullptr;
}

SlotStream* WriteStream(int slot) {
  Slot* s = OpenSlot(slot);
  return s != nullptr && s->stream.writing() ? &s->stream : nullptr;
}

// One value of T: the little-endian bytes as they are (this machine is little-endian). A read
// that comes back short sets the end flag and gives 0.
template <class T>
T ReadValue(int slot) {
  Slot* s = OpenSlot(slot);
  if (s == nullptr) return T{};
  T value{};
  if (s->stream.writing() || s->stream.read(&value, sizeof value) != sizeof value) {
    s->end = true;
    return T{};
  }
  return value;
}

template <class T>
void WriteValue(int slot, T value) {
  if (SlotStream* stream = WriteStream(slot)) stream->write(&value, sizeof value);
}

}  // namespace
}  // namespace zarvo::files

namespace zarvo {

using files::OpenSlot;
using files::State;

// ---- Opening ------------------------------------------------------------------------------------

void OpenToRead(int slot, const char* file) {
  if (slot < 1 || slot > files::kSlotCount) return files::Report(files::kBadSlot);
  if (OpenSlot(slot) != nullptr) return files::Report(files::kSlotInUse);
  files::FlushWriteSlots();
  const std::string name = files::MediaName(file);
  const std::string path = files::PathOf(name.c_str());
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return files::Report(files::kNoSuchFile);
  const CoreData* core = State().core;
  if (core != nullptr && core->prepareFile != nullptr) core->prepareFile(name.c_str());
  platform::os::File opened = platform::os::File::OpenRead(path);
  if (!opened.ok() || !opened.isRegular()) {
    if (core != nullptr && core->finishFile != nullptr) core->finishFile(name.c_str());
    return;
  }
  files::Slot& s = State().slots[slot];
  s.stream.attach(std::move(opened), false);
  s.end = false;
  s.preparedName = name;
}

void OpenToWrite(int slot, const char* file) {
  if (slot < 1 || slot > files::kSlotCount) return files::Report(files::kBadSlot);
  if (OpenSlot(slot) != nullptr) return;
  // A new file only: writing never replaces a file, even one made since the program looked.
  platform::os::File created = platform::os::File::CreateNew(files::PathOf(file));
  if (!created.ok()) return;
  files::Slot& s = State().slots[slot];
  s.stream.attach(std::move(created), true);
  s.end = false;
  s.preparedName.clear();
}

void CloseFile(int slot) {
  files::Slot* s = OpenSlot(slot);
  if (s == nullptr) return;
  s->stream.close();
  s->end = false;
  const CoreData* core = State().core;
  if (!s->preparedName.empty() && core != nullptr && core->finishFile != nullptr) {
    core->finishFile(s->preparedName.c_str());
  }
  s->preparedName.clear();
}

int FileOpen(int slot) { return OpenSlot(slot) != nullptr ? 1 : 0; }

int FileEnd(int slot) {
  const files::Slot* s = OpenSlot(slot);
  return s != nullptr && s->end ? 1 : 0;
}

// ---- Typed values -------------------------------------------------------------------------------

int ReadByte(int slot) { return files::ReadValue<std::uint8_t>(slot); }
int ReadWord(int slot) { return files::ReadValue<std::uint16_t>(slot); }
int ReadLong(int slot) { return files::ReadValue<std::int32_t>(slot); }
float ReadFloat(int slot) { return files::ReadValue<float>(slot); }

// The forms that store the value: the read happens (and moves on) even without a variable.
template <class T>
void StoreRead(T* value, T read) {
  if (value != nullptr) *value = read;
}
void ReadByte(int slot, int* value) { StoreRead(value, ReadByte(slot)); }
void ReadWord(int slot, int* value) { StoreRead(value, ReadWord(slot)); }
void ReadLong(int slot, int* value) { StoreRead(value, ReadLong(slot)); }
void ReadFloat(int slot, float* value) { StoreRead(value, ReadFloat(slot)); }

char* ReadString(char* previous, int slot) {
  std::string line;
  if (files::Slot* s = files::ReadSlot(slot)) {
    const int ending = s->stream.readLine(line);
    if (ending < 0) s->end = true;
    // CR LF ends a line; a CR alone does too, and the byte after it then starts the next line.
    if (ending == '\r' && s->stream.peek() == '\n') s->stream.skip(1);
  } else if (files::Slot* written = OpenSlot(slot)) {
    written->end = true;
  }
  return MakeResultString(previous, line);
}

void SkipBytes(int slot, std::int64_t count) {
  files::Slot* s = files::ReadSlot(slot);
  if (s == nullptr || count <= 0) return;
  if (!s->stream.skip(static_cast<std::uint64_t>(count))) s->end = true;
}

void WriteByte(int slot, int value) { files::WriteValue(slot, static_cast<std::uint8_t>(value)); }
void WriteWord(int slot, int value) { files::WriteValue(slot, static_cast<std::uint16_t>(value)); }
void WriteLong(int slot, int value) { files::WriteValue(slot, static_cast<std::int32_t>(value)); }
void WriteFloat(int slot, float value) { files::WriteValue(slot, value); }

void WriteString(int slot, const char* text) {
  files::SlotStream* stream = files::WriteStream(slot);
  if (stream == nullptr) return;
  if (text != nullptr) stream->write(text, std::strlen(text));
  stream->write("\r\n", 2);
}

}  // namespace zarvo
