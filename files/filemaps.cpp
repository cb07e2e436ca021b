// Shared maps: a number and a short text that programs pass each other by the map's name.
#include <cstring>

#include "files/files.h"
#include "platform/os/filemap.h"

namespace zarvo {
namespace {

// Layout of a map: the value, the text's length, the text and its terminator.
constexpr std::size_t kValueOffset = 0, kLengthOffset = 4, kTextOffset = 8;
constexpr std::size_t kMaxText = 1000;

std::uint8_t* Map(const char* name) {
  return name != nullptr && *name != 0 ? platform::os::OpenFilemap(name) : nullptr;
}

void PutWord(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

void WriteFilemapValue(const char* name, int value) {
  if (std::uint8_t* map = Map(name)) PutWord(map + kValueOffset, static_cast<std::uint32_t>(value));
}

void WriteFilemapString(const char* name, const char* text) {
  if (text == nullptr) return;
  const std::size_t length = strnlen(text, kMaxText + 1);
  if (length > kMaxText) return;
  std::uint8_t* map = Map(name);
  if (map == nullptr) return;
  PutWord(map + kLengthOffset, static_cast<std::uint32_t>(length));
  std::memcpy(map + kTextOffset, text, length);
  map[kTextOffset + length] = 0;
}

int ReadFilemapValue(const char* name) {
  const std::uint8_t* map = Map(name);
  if (map == nullptr) return 0;
  const std::uint8_t* at = map + kValueOffset;
  return static_cast<int>(std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
                          std::uint32_t{at[3]} << 24);
}

char* ReadFilemapString(char* previous, const char* name) {
  // Another program may have left anything there: at most kMaxText bytes are taken.
  const std::uint8_t* map = Map(name);
  if (map == nullptr) return MakeResultString(previous, "");
  const char* text = reinterpret_cast<const char*>(map + kTextOffset);
  return MakeResultString(previous, std::string_view(text, strnlen(text, kMaxText)));
}

}  // namespace zarvo
