// Settings kept between runs in the user's registry store: 32-bit integers and texts, under a
// folder and a name. Folder and name take up to 254 characters; longer ones are ignored by
// writers and read as absent. A text of 254 characters or more is stored whole but reads back
// empty. A value read as the other type gives its stored bytes: an integer's four bytes (least
// significant first) up to the first zero as text, a text's first four bytes (with its
// terminating zero) as an integer.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "input/input.h"
#include "platform/os/registry.h"

namespace zarvo {
namespace {

namespace os = platform::os;
using Value = os::RegistryValue;

constexpr std::size_t kMaxNameLength = 254;
constexpr std::size_t kMaxReadableText = 253;  // its size with the terminating zero stays below 255

std::string_view TextOf(const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

bool NamesFit(std::string_view folder, std::string_view name) {
  return folder.size() <= kMaxNameLength && name.size() <= kMaxNameLength;
}

const Value* Find(const char* folder, const char* name) {
  const std::string_view f = TextOf(folder), n = TextOf(name);
  return NamesFit(f, n) ? os::FindRegistryValue(f, n) : nullptr;
}

void Store(const char* folder, const char* name, const Value& value) {
  const std::string_view f = TextOf(folder), n = TextOf(name);
  if (NamesFit(f, n)) os::StoreRegistryValue(f, n, value);
}

}  // namespace

void WriteRegistry(const char* folder, const char* key, int value) {
  Store(folder, key, Value{Value::Type::Integer, value, {}});
}

void WriteRegistryString(const char* folder, const char* key, const char* text) {
  Store(folder, key, Value{Value::Type::Text, 0, std::string(TextOf(text))});
}

int ReadRegistry(const char* folder, const char* key) {
  const Value* value = Find(folder, key);
  if (value == nullptr) return 0;
  if (value->type == Value::Type::Integer) return value->integer;
  std::uint8_t bytes[4] = {};  // the text and its terminating zero, as far as four bytes go
  std::memcpy(bytes, value->text.data(), value->text.size() < 4 ? value->text.size() : 4);
  return static_cast<int>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

char* ReadRegistryString(char* previous, const char* folder, const char* key) {
  const Value* value = Find(folder, key);
  if (value == nullptr) return MakeResultString(previous, "");
  if (value->type == Value::Type::Text) {
    return MakeResultString(previous, value->text.size() <= kMaxReadableText ? std::string_view(value->text) : "");
  }
  const auto word = static_cast<std::uint32_t>(value->integer);
  const char bytes[4] = {static_cast<char>(word), static_cast<char>(word >> 8), static_cast<char>(word >> 16),
                         static_cast<char>(word >> 24)};
  return MakeResultString(previous, std::string_view(bytes, strnlen(bytes, sizeof bytes)));
}

}  // namespace zarvo
