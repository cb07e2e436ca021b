// The desktop's clipboard as text in the commands' code page (Windows-1252).
#include <optional>
#include <string>

#include "input/code_page_internal.h"
#include "input/input.h"
#include "platform/window/window.h"

namespace zarvo {

int WriteToClipboard(const char* text) {
  const std::string utf8 = input::Utf8FromWindows1252(text != nullptr ? text : "");
  return platform::window::SetClipboardText(utf8) ? 1 : 0;
}

char* GetClipboard(char* previous) {
  const std::optional<std::string> utf8 = platform::window::ClipboardText();
  if (!utf8) {
    FreeResultString(previous);
    return nullptr;
  }
  return MakeResultString(previous, input::Windows1252FromUtf8(*utf8));
}

}  // namespace zarvo
