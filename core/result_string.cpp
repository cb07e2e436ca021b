/*
 * Makes and frees caller-owned result strings through the core's installed memory service, or
 * CoreMemoryService when none is set; a zero-byte request releases a block.
 */
#include "core/result_string.h"

#include <algorithm>
#include <cstring>

#include "core/core.h"

namespace zarvo {
namespace {

MemoryServiceFn Service() {
  MemoryServiceFn service = GetCoreData()->memoryService;
  return service != nullptr ? service : CoreMemoryService;
}

}  // namespace

char* MakeResultString(char* previous, std::string_view text, std::size_t capacity) {
  // The terminator needs one byte past the text: 5 characters with capacity 255 take 255 bytes,
  // and with capacity 0 they take 6.
  const std::size_t bytes = std::max(text.size() + 1, capacity);
  void* block = nullptr;
  Service()(&block, bytes);
  auto* result = static_cast<char*>(block);
  if (result != nullptr) {
    if (!text.empty()) std::memcpy(result, text.data(), text.size());
    std::memset(result + text.size(), 0, bytes - text.size());
  }
  FreeResultString(previous);  // only now: text may be a view into it
  return result;
}

void FreeResultString(char* text) {
  if (text == nullptr) return;
  void* block = text;
  Service()(&block, 0);
}

}  // namespace zarvo
