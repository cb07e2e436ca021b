/*
 * Turns SDL events into the window's messages: window events, key presses with virtual-key codes
 * and packed key bits, typed text as one character message per Latin-1 code point, pointer moves,
 * and left and right buttons. Translate picks the helper by event type, and VirtualKeyOf maps key
 * codes by ranges first and then by a table search. WatchRawInput runs on its own as an event
 * watch and reports relative motion and wheel turns as raw input, while Translate still sees the
 * same events later through the queue.
 */
#include "platform/window/sdl/sdl_events.h"

#include <SDL.h>

#include <algorithm>

namespace zarvo::platform::window::sdl {
namespace {

struct KeyPair {
  SDL_Keycode sdl;
  std::uint32_t vk;
};

// Searched linearly by VirtualKeyOf once the ranges have failed. Left and right Shift share one
// code, as do both Ctrl keys and both Alt keys, and keypad Enter shares Return's code.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, kVkBack},     {SDLK_TAB, kVkTab},           {SDLK_RETURN, kVkReturn},
    {SDLK_KP_ENTER, kVkReturn},    {SDLK_LSHIFT, kVkShift},      {SDLK_RSHIFT, kVkShift},
    {SDLK_LCTRL, kVkControl},      {SDLK_RCTRL, kVkControl},     {SDLK_LALT, kVkAlt},
    {SDLK_RALT, kVkAlt},           {SDLK_PAUSE, kVkPause},       {SDLK_CAPSLOCK, kVkCapsLock},
    {SDLK_ESCAPE, kVkEscape},      {SDLK_SPACE, kVkSpace},       {SDLK_PAGEUP, kVkPageUp},
    {SDLK_PAGEDOWN, kVkPageDown},  {SDLK_END, kVkEnd},           {SDLK_HOME, kVkHome},
    {SDLK_LEFT, kVkLeft},          {SDLK_UP, kVkUp},             {SDLK_RIGHT, kVkRight},
    {SDLK_DOWN, kVkDown},          {SDLK_INSERT, kVkInsert},     {SDLK_DELETE, kVkDelete},
    {SDLK_KP_MULTIPLY, kVkMultiply}, {SDLK_KP_PLUS, kVkAdd},     {SDLK_KP_MINUS, kVkSubtract},
    {SDLK_KP_PERIOD, kVkDecimal},  {SDLK_KP_DIVIDE, kVkDivide},
    // Punctuation keys of a US layout.
    {SDLK_SEMICOLON, 0xBA},        {SDLK_EQUALS, 0xBB},          {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},            {SDLK_PERIOD, 0xBE},          {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},        {SDLK_LEFTBRACKET, 0xDB},     {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},     {SDLK_QUOTE, 0xDE},
};

bool IsSystemKey(const SDL_KeyboardEvent& key, std::uint32_t vk) {
  // A key is a system key when it is Alt itself, F10, or any key pressed while either Alt is held;
  // such keys go out as the system key-down and key-up messages instead of the plain ones.
  return vk == kVkAlt || vk == kVkF10 || (key.keysym.mod & KMOD_ALT) != 0;
}

Message KeyMessage(const SDL_KeyboardEvent& key) {
  std::uint32_t vk = VirtualKeyOf(key.keysym.sym);
  bool down = key.type == SDL_KEYDOWN;
  bool system = IsSystemKey(key, vk);
  std::uint32_t id = down ? (system ? kMsgSysKeyDown : kMsgKeyDown) : (system ? kMsgSysKeyUp : kMsgKeyUp);
  // Repeat count 1, the scan code, and the previous-state and transition bits.
  std::uint32_t bits = 1u | ((key.keysym.scancode & 0xFF) << 16);
  // Bit 30 is set for auto-repeats and for every release; bit 31 is set only for releases. A
  // release of scan code 0x2C gives 0xC02C0001.
  if (key.repeat != 0 || !down) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  // Going through int32_t first sign-extends the bits, so a release, which has bit 31 set, arrives
  // as a negative value.
  return {id, vk, static_cast<std::intptr_t>(static_cast<std::int32_t>(bits)), {}};
}

// Characters of typed UTF-8 text that fit one byte (Latin-1); others have no byte to carry them.
std::vector<Message> CharacterMessages(const char* text) {
  std::vector<Message> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    std::uint32_t code = *p;
    // The lead byte decides how many continuation bytes follow: 110xxxxx gives 1, 1110xxxx gives
    // 2, and any other byte of 0x80 or more gives 3.
    int extra = code < 0x80 ? 0 : (code >> 5) == 6 ? 1 : (code >> 4) == 14 ? 2 : 3;
    // The mask keeps only the lead byte's payload bits: 0x1F for two-byte forms, 0x0F for
    // three-byte forms and 0x07 for four-byte forms.
    code &= extra == 0 ? 0x7F : (0x3F >> extra);
    ++p;
    // The loop stops at the first byte that is not 10xxxxxx, so a cut-off sequence never swallows
    // the next character or the terminator. Example: C3 A9 gives (0x03<<6)|0x29 = 0xE9 and becomes
    // a message; E2 82 AC gives 0x20AC and is dropped.
    for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) code = (code << 6) | (*p & 0x3F);
    if (code < 0x100) out.push_back({kMsgChar, code, 0, {}});
  }
  return out;
}

// Six window events become messages, each one exactly one message. Focus gain and focus loss both
// become the activate message, told apart by the first parameter, and moves and size changes carry
// the new position or client size packed into the second.
std::vector<Message> WindowMessages(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: return {{kMsgClose, 0, 0, {}}};
    case SDL_WINDOWEVENT_MOVED: return {{kMsgMove, 0, PackPoint(w.data1, w.data2), {}}};
    case SDL_WINDOWEVENT_SIZE_CHANGED: return {{kMsgSize, 0, PackPoint(w.data1, w.data2), {}}};
    case SDL_WINDOWEVENT_EXPOSED: return {{kMsgPaint, 0, 0, {}}};
    case SDL_WINDOWEVENT_FOCUS_GAINED: return {{kMsgActivate, kActive, 0, {}}};
    case SDL_WINDOWEVENT_FOCUS_LOST: return {{kMsgActivate, kInactive, 0, {}}};
    default: return {};
  }
}

std::vector<Message> ButtonMessages(const SDL_MouseButtonEvent& b) {
  bool down = b.type == SDL_MOUSEBUTTONDOWN;
  // Negative coordinates are clamped to 0, so a packed point never carries a negative coordinate.
  std::intptr_t at = PackPoint(std::max(b.x, 0), std::max(b.y, 0));
  if (b.button == SDL_BUTTON_LEFT) return {{down ? kMsgLeftButtonDown : kMsgLeftButtonUp, 0, at, {}}};
  if (b.button == SDL_BUTTON_RIGHT) return {{down ? kMsgRightButtonDown : kMsgRightButtonUp, 0, at, {}}};
  // The middle button and any further buttons produce no message.
  return {};
}

// One wheel notch is reported as 120 units.
constexpr int kWheelNotch = 120;

}  // namespace

int WatchRawInput(void*, SDL_Event* event) {
  if (event->type == SDL_MOUSEMOTION) {
    ReportRawInput({RawInput::Kind::Motion, event->motion.xrel, event->motion.yrel, 0, false});
  } else if (event->type == SDL_MOUSEWHEEL) {
    // When SDL reports the wheel as flipped, y is negated. Example: y = 1 flipped gives -1 notch,
    // which is reported as -120.
    int notches = event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y : event->wheel.y;
    ReportRawInput({RawInput::Kind::Wheel, 0, notches * kWheelNotch, 0, false});
  }
  return 1;  // the event stays in the queue
}

std::uint32_t VirtualKeyOf(std::int32_t sdlKey) {
  // Letters become uppercase ASCII codes, so SDLK_a gives 'A' (0x41). Digit keys keep their own
  // value because SDL's codes for them are the ASCII digits.
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return static_cast<std::uint32_t>(sdlKey - SDLK_a + 'A');
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return static_cast<std::uint32_t>(sdlKey);
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return kVkF1 + static_cast<std::uint32_t>(sdlKey - SDLK_F1);
  // Keypad 1 to 9 follow Numpad0 in order. Keypad 0 is handled on its own because SDL numbers it
  // after keypad 9.
  if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) return kVkNumpad0 + 1 + static_cast<std::uint32_t>(sdlKey - SDLK_KP_1);
  if (sdlKey == SDLK_KP_0) return kVkNumpad0;
  for (const KeyPair& k : kKeys) {
    if (k.sdl == sdlKey) return k.vk;
  }
  return 0;
}

std::vector<Message> Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT: return WindowMessages(event.window);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A key that has no virtual-key code produces nothing at all, neither a down message nor an
      // up message.
      if (VirtualKeyOf(event.key.keysym.sym) == 0) return {};
      return {KeyMessage(event.key)};
    // Characters come from SDL's separate text events and not from key events, so a key press and
    // the character it types arrive as messages from two different SDL events.
    case SDL_TEXTINPUT: return CharacterMessages(event.text.text);
    case SDL_MOUSEMOTION:
      return {{kMsgMouseMove, 0, PackPoint(std::max(event.motion.x, 0), std::max(event.motion.y, 0)), {}}};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return ButtonMessages(event.button);
    default: return {};
  }
}

}  // namespace zarvo::platform::window::sdl
