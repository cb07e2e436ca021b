#include "core/result_string.h"

#include <cstring>

#include "core/core.h"

namespace zarvo {
namespace {

MemoryServiceFn Service() {
  MemoryServiceFn service = GetCoreData()->memoryService;
  return service != nullptr ? service : CoreMemoryService;
}

}  // namespace

char* MakeResultString(char* previous, std::string_view text) {
  FreeResultString(previous);
  void* block = nullptr;
  Service()(&block, text.size() + 1);
  if (block == nullptr) return nullptr;
  auto* result = static_cast<char*>(block);
  if (!text.empty()) std::memcpy(result, text.data(), text.size());
  result[text.size()] = 0;
  return result;
}

void FreeResultString(char* text) {
  if (text == nullptr) return;
  void* block = text;
  Service()(&block, 0);
}

}  // namespace zarvo
