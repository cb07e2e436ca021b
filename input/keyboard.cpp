// Keyboard commands and the typed-text buffer.
#include <initializer_list>
#include <string_view>

#include "input/input.h"
#include "input/input_internal.h"
#include "platform/input/key_codes.h"

namespace zarvo {
namespace {

namespace pi = platform::input;

constexpr std::uint8_t kAnyBit = 0xFF;

// 1 when any of the keys has one of the `bits` set in a fresh read. A key found down also
// clears the table (every command reads it again anyway).
int AnyHeld(std::initializer_list<int> codes, std::uint8_t bits = pi::kDown) {
  input::InputState* s = input::PollKeyboard();
  if (!s) return 0;
  for (int code : codes) {
    if ((s->keys[static_cast<std::size_t>(code)] & bits) != 0) {
      s->keys.fill(0);
      return 1;
    }
  }
  return 0;
}

}  // namespace

// ---- Keyboard -----------------------------------------------------------------------------------

int UpKey() { return AnyHeld({pi::kKeyUp}); }
int DownKey() { return AnyHeld({pi::kKeyDown}); }
int LeftKey() { return AnyHeld({pi::kKeyLeft}); }
int RightKey() { return AnyHeld({pi::kKeyRight}); }
int ControlKey() { return AnyHeld({pi::kKeyLeftControl, pi::kKeyRightControl}); }
int ShiftKey() { return AnyHeld({pi::kKeyLeftShift, pi::kKeyRightShift}); }
int SpaceKey() { return AnyHeld({pi::kKeySpace}, kAnyBit); }
int EscapeKey() { return AnyHeld({pi::kKeyEscape}); }
int ReturnKey() { return AnyHeld({pi::kKeyReturn}); }

int KeyState(int code) {
  input::InputState* s = input::PollKeyboard();
  if (!s || code < 0 || code > 255) return 0;
  return (s->keys[static_cast<std::size_t>(code)] & pi::kDown) != 0 ? 1 : 0;
}

int ScanCode() {
  input::InputState* s = input::PollKeyboard();
  if (!s) return 0;
  for (int code = 0; code < 256; ++code) {
    if (s->keys[static_cast<std::size_t>(code)] != 0) return code;
  }
  return 0;
}

// ---- Typed text ---------------------------------------------------------------------------------

// Without a buffer (nothing typed yet) the text is empty rather than missing.
char* EntryBuffer(char* previous) {
  input::InputState* s = input::PollKeyboard();
  const char* typed = s && s->core ? s->core->typedChars : nullptr;
  return MakeResultString(previous, typed != nullptr ? std::string_view(typed) : std::string_view());
}

void ClearEntryBuffer() {
  input::InputState* s = input::PollKeyboard();
  if (s && s->core && s->core->typedChars != nullptr) s->core->typedChars[0] = 0;
}

}  // namespace zarvo
