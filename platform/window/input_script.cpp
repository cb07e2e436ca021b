/*
 * Turns a text script of comma-separated TIME:ACTION events into timed window messages and raw
 * input records for keyboard, mouse and joystick. ParseInputScript splits the script and feeds
 * each event to one Parser. The Parser checks the action and expands it into one or more entries;
 * a key press becomes a down, a character and a release 50 ms later. Parser::take then orders the
 * entries by time and fills in relative mouse motion, so it belongs after all events are added.
 * The name lookups behind key actions are also exported as KeyCodeByName and InputKeyCodeByName.
 */
#include "platform/window/input_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "platform/input/key_codes.h"

namespace zarvo::platform::window {
namespace {

constexpr std::uint32_t kReleaseAfter = 50;         // a key or click is released 50 ms later
constexpr std::uint32_t kLatest = 24u * 3600 * 1000;  // a script spans at most a day
// add refuses every event past this count, so an overlong script fails instead of growing without
// bound.
constexpr std::size_t kMaxMessages = 100000;
// At 120 units per notch the largest turn is 1000 * 120 = 120000 either way.
constexpr std::uint32_t kMaxNotches = 1000;
constexpr int kWheelNotch = 120;

namespace in = platform::input;

// One row per accepted name. virtualKey is shared by left and right variants (shift, lshift and
// rshift all give kVkShift), while keyCode tells them apart.
struct KeyName {
  const char* name;
  std::uint32_t virtualKey;
  int keyCode;  // the input layer's, left and right apart
};

// Named keys; single letters and digits are looked up by their character.
constexpr KeyName kKeyNames[] = {
    {"space", kVkSpace, in::kKeySpace},          {"escape", kVkEscape, in::kKeyEscape},
    {"esc", kVkEscape, in::kKeyEscape},          {"return", kVkReturn, in::kKeyReturn},
    {"enter", kVkReturn, in::kKeyReturn},        {"tab", kVkTab, in::kKeyTab},
    {"backspace", kVkBack, in::kKeyBack},        {"left", kVkLeft, in::kKeyLeft},
    {"right", kVkRight, in::kKeyRight},          {"up", kVkUp, in::kKeyUp},
    {"down", kVkDown, in::kKeyDown},             {"shift", kVkShift, in::kKeyLeftShift},
    {"lshift", kVkShift, in::kKeyLeftShift},     {"rshift", kVkShift, in::kKeyRightShift},
    {"ctrl", kVkControl, in::kKeyLeftControl},   {"lctrl", kVkControl, in::kKeyLeftControl},
    {"rctrl", kVkControl, in::kKeyRightControl}, {"control", kVkControl, in::kKeyLeftControl},
    {"alt", kVkAlt, in::kKeyLeftAlt},            {"lalt", kVkAlt, in::kKeyLeftAlt},
    {"ralt", kVkAlt, in::kKeyRightAlt},          {"home", kVkHome, in::kKeyHome},
    {"end", kVkEnd, in::kKeyEnd},                {"pageup", kVkPageUp, in::kKeyPageUp},
    {"pagedown", kVkPageDown, in::kKeyPageDown}, {"insert", kVkInsert, in::kKeyInsert},
    {"delete", kVkDelete, in::kKeyDelete},       {"pause", kVkPause, in::kKeyPause},
    {"capslock", kVkCapsLock, in::kKeyCapsLock}, {"f1", kVkF1, in::kKeyF1},
    {"f2", kVkF1 + 1, in::kKeyF2},               {"f3", kVkF1 + 2, in::kKeyF3},
    {"f4", kVkF1 + 3, in::kKeyF4},               {"f5", kVkF1 + 4, in::kKeyF5},
    {"f6", kVkF1 + 5, in::kKeyF6},               {"f7", kVkF1 + 6, in::kKeyF7},
    {"f8", kVkF1 + 7, in::kKeyF8},               {"f9", kVkF1 + 8, in::kKeyF9},
    {"f10", kVkF10, in::kKeyF10},                {"f11", kVkF1 + 10, in::kKeyF11},
    {"f12", kVkF12, in::kKeyF12},
};

// Compares bytes through unsigned char so that bytes above 127 are valid input to tolower.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Linear search in table order; aliases such as esc and escape map to the same codes.
const KeyName* Named(std::string_view name) {
  for (const KeyName& k : kKeyNames) {
    if (EqualsIgnoringCase(name, k.name)) return &k;
  }
  return nullptr;
}

// Only the space character is trimmed; tabs and line breaks stay and make parsing fail.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool ParseNumber(std::string_view s, std::uint32_t limit, std::uint32_t& value) {
  // More than 10 characters cannot be a 32-bit value. from_chars also rejects overflow, signs and
  // leading spaces, and the end check rejects trailing text such as "12ms".
  if (s.empty() || s.size() > 10) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && value <= limit;
}

// A signed decimal number within [low, high].
bool ParseSigned(std::string_view s, std::int32_t low, std::int32_t high, std::int32_t& value) {
  const bool negative = !s.empty() && s.front() == '-';
  std::uint32_t magnitude = 0;
  // A second minus sign fails here, since "--5" leaves "-5" for ParseNumber.
  if (!ParseNumber(negative ? s.substr(1) : s, 0x7FFFFFFF, magnitude)) return false;
  // Negated in 64 bits so a magnitude up to 0x7FFFFFFF stays exact before the range check; "-1000"
  // with the range -1000 to 1000 yields -1000.
  const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(magnitude) : magnitude;
  if (signedValue < low || signedValue > high) return false;
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

// These counts set the highest accepted index: axes 0 to 7, buttons 0 to 31, hats 0 to 3.
constexpr std::uint32_t kJoystickAxes = 8;
constexpr std::uint32_t kJoystickButtons = 32;
constexpr std::uint32_t kJoystickHats = 4;

// A hat direction in hundredths of a degree clockwise from up; -1 for the centre.
std::optional<int> HatAngleByName(std::string_view name) {
  constexpr std::string_view kDirections[] = {"up", "upright", "right", "downright",
                                              "down", "downleft", "left", "upleft"};
  for (int i = 0; i < 8; ++i) {
    // The names run clockwise in 45-degree steps, so downright at index 3 gives 13500.
    if (EqualsIgnoringCase(name, kDirections[i])) return i * 4500;
  }
  if (EqualsIgnoringCase(name, "centre") || EqualsIgnoringCase(name, "center")) return -1;
  return std::nullopt;
}

// Alt and F10 arrive as system keys, as the first platform reports them.
bool IsSystemKey(std::uint32_t code) { return code == kVkAlt || code == kVkF10; }

Message KeyMessage(std::uint32_t code, bool down) {
  // The key code travels in wParam with lParam 0, whichever message id is chosen.
  std::uint32_t id = IsSystemKey(code) ? (down ? kMsgSysKeyDown : kMsgSysKeyUp) : (down ? kMsgKeyDown : kMsgKeyUp);
  return {id, code, 0, {}};
}

// The character a key types by itself (letters lower case), or 0.
std::uint32_t TypedCharacter(std::string_view name) {
  // "A" gives 'a', "7" gives '7' and "space" gives ' ', while names such as "f1" and punctuation
  // give 0.
  if (name.size() != 1) return EqualsIgnoringCase(name, "space") ? ' ' : 0;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return std::isalnum(static_cast<unsigned char>(c)) ? static_cast<std::uint32_t>(c) : 0;
}

class Parser {
 public:
  explicit Parser(std::string* error) : error_(error) {}

  // The time is everything before the first colon and may be at most kLatest. Events need not come
  // in time order, since take sorts them.
  bool event(std::string_view text) {
    std::size_t colon = text.find(':');
    std::uint32_t time = 0;
    if (colon == std::string_view::npos || !ParseNumber(Trim(text.substr(0, colon)), kLatest, time)) {
      return fail("expected TIME:ACTION with TIME in milliseconds", text);
    }
    std::string_view action = Trim(text.substr(colon + 1));
    std::size_t eq = action.find('=');
    // The verb is everything before the first '=', compared case-sensitively; close is the only
    // action without '=', and close= is refused as unknown.
    std::string_view verb = action.substr(0, eq);
    std::string_view arg = eq == std::string_view::npos ? std::string_view() : action.substr(eq + 1);
    if (verb == "close" && eq == std::string_view::npos) return add(time, {kMsgClose, 0, 0, {}});
    if (eq == std::string_view::npos) return fail("unknown action", text);
    if (verb == "key" || verb == "down" || verb == "up") return key(time, verb, arg, text);
    if (verb == "text") return typed(time, arg, text);
    if (verb == "move") return move(time, arg, text);
    if (verb == "click") return click(time, arg, text);
    if (verb == "wheel") return wheel(time, arg, text);
    if (verb == "axis") return axis(time, arg, text);
    if (verb == "button" || verb == "buttondown" || verb == "buttonup") return joystickButton(time, verb, arg, text);
    if (verb == "hat") return hat(time, arg, text);
    return fail("unknown action", text);
  }

  // The events in time order; each move also moves the mouse by the distance from the move
  // before it (the first from 0;0).
  std::vector<ScriptedMessage> take() {
    // stable_sort keeps script order among entries with the same time, so a key's down message
    // still precedes its character message.
    std::stable_sort(messages_.begin(), messages_.end(),
                     [](const ScriptedMessage& a, const ScriptedMessage& b) { return a.due < b.due; });
    int x = 0, y = 0;
    for (ScriptedMessage& m : messages_) {
      if (m.message.id != kMsgMouseMove) continue;
      // Deltas follow time order after sorting, not script order: moves to 100;50 then 120;50 give
      // raw motion 100,50 and then 20,0.
      int toX = LowWord(m.message.lParam), toY = HighWord(m.message.lParam);
      m.raw = RawInput{RawInput::Kind::Motion, toX - x, toY - y, 0, false};
      x = toX;
      y = toY;
    }
    // The entries are moved out, leaving the parser's list empty.
    return std::move(messages_);
  }

 private:
  bool fail(const char* reason, std::string_view event) {
    // Quotes at most 80 characters of the failing event; the too-many-events failure quotes an
    // empty string.
    if (error_ != nullptr) *error_ = std::string(reason) + " in \"" + std::string(event.substr(0, 80)) + "\"";
    return false;
  }

  bool add(std::uint32_t due, Message message, std::optional<RawInput> raw = std::nullopt) {
    if (messages_.size() >= kMaxMessages) return fail("too many events", "");
    messages_.push_back({due, std::move(message), raw});
    return true;
  }

  bool key(std::uint32_t time, std::string_view verb, std::string_view name, std::string_view text) {
    // Unknown names fail here, and so does a single character that is neither a letter nor a
    // digit, since KeyCodeByName gives 0 for it.
    std::uint32_t code = KeyCodeByName(name);
    if (code == 0) return fail("unknown key name", text);
    int keyCode = InputKeyCodeByName(name);
    auto press = [&](std::uint32_t due, bool down) {
      return add(due, KeyMessage(code, down), RawInput{RawInput::Kind::Key, 0, 0, keyCode, down});
    };
    if (verb == "up") return press(time, false);
    // key= and down= both start with the press and down= stops there, while up= sends only the
    // release.
    if (!press(time, true)) return false;
    if (verb == "down") return true;
    // For key=a the entries are a down at TIME, the character 'a' at TIME and the release at TIME
    // + 50. TIME is at most kLatest, so the sum cannot overflow.
    if (std::uint32_t c = TypedCharacter(name); c != 0 && !add(time, {kMsgChar, c, 0, {}})) return false;
    return press(time + kReleaseAfter, false);
  }

  bool typed(std::uint32_t time, std::string_view chars, std::string_view text) {
    if (chars.empty()) return fail("text= needs at least one character", text);
    for (char c : chars) {
      // Each byte becomes its own character message, so multibyte text arrives byte by byte; a
      // comma cannot appear here because the script is split at commas first.
      if (!add(time, {kMsgChar, static_cast<unsigned char>(c), 0, {}})) return false;
    }
    return true;
  }

  bool move(std::uint32_t time, std::string_view point, std::string_view text) {
    std::size_t semicolon = point.find(';');
    std::uint32_t x = 0, y = 0;
    // Both coordinates must be bare decimals up to 65535 so they fit the packed 16-bit halves;
    // "10; 20" fails on the space.
    if (semicolon == std::string_view::npos || !ParseNumber(point.substr(0, semicolon), 0xFFFF, x) ||
        !ParseNumber(point.substr(semicolon + 1), 0xFFFF, y)) {
      return fail("move= needs X;Y client coordinates", text);
    }
    // No raw motion is attached yet; take fills it in once all moves are in time order.
    return add(time, {kMsgMouseMove, 0, PackPoint(static_cast<int>(x), static_cast<int>(y)), {}});
  }

  bool click(std::uint32_t time, std::string_view button, std::string_view text) {
    if (button != "left" && button != "right") return fail("click= takes left or right", text);
    bool left = button == "left";
    // Raw button 0 is the left button and 1 the right.
    auto raw = [left](bool down) { return RawInput{RawInput::Kind::Button, 0, 0, left ? 0 : 1, down}; };
    return add(time, {left ? kMsgLeftButtonDown : kMsgRightButtonDown, 0, 0, {}}, raw(true)) &&
           add(time + kReleaseAfter, {left ? kMsgLeftButtonUp : kMsgRightButtonUp, 0, 0, {}}, raw(false));
  }

  // Notches away from the user (positive) or toward (negative); no window message.
  bool wheel(std::uint32_t time, std::string_view notches, std::string_view text) {
    bool toward = !notches.empty() && notches.front() == '-';
    std::uint32_t n = 0;
    if (!ParseNumber(toward ? notches.substr(1) : notches, kMaxNotches, n)) {
      return fail("wheel= needs a count of notches, -1000 to 1000", text);
    }
    // wheel=-3 gives -3 * 120 = -360.
    int turn = static_cast<int>(n) * kWheelNotch * (toward ? -1 : 1);
    return add(time, {}, RawInput{RawInput::Kind::Wheel, 0, turn, 0, false});
  }

  // Joystick actions move the script's virtual joystick; they carry no window message.

  // axis=N;V: V as JoystickX reads it on axes 0-2 (-1000..1000), 0..65535 on axes 3-7.
  bool axis(std::uint32_t time, std::string_view arg, std::string_view text) {
    std::size_t semicolon = arg.find(';');
    std::uint32_t axis = 0;
    std::int32_t value = 0;
    if (semicolon == std::string_view::npos || !ParseNumber(arg.substr(0, semicolon), kJoystickAxes - 1, axis)) {
      return fail("axis= needs N;V with N 0 to 7", text);
    }
    // Axes 0 to 2 are centred and signed, the rest unsigned: axis=4;65535 passes while
    // axis=1;65535 fails.
    const bool centred = axis < 3;
    if (!ParseSigned(arg.substr(semicolon + 1), centred ? -1000 : 0, centred ? 1000 : 65535, value)) {
      return fail("axis= takes -1000 to 1000 on axes 0 to 2 and 0 to 65535 on axes 3 to 7", text);
    }
    return add(time, {}, RawInput{RawInput::Kind::JoystickAxis, value, 0, static_cast<int>(axis), false});
  }

  // button=N presses joystick button N (0 to 31) and lets it go 50 ms later.
  bool joystickButton(std::uint32_t time, std::string_view verb, std::string_view arg, std::string_view text) {
    std::uint32_t button = 0;
    if (!ParseNumber(arg, kJoystickButtons - 1, button)) return fail("button= needs a button number, 0 to 31", text);
    auto press = [&](std::uint32_t due, bool down) {
      return add(due, {}, RawInput{RawInput::Kind::JoystickButton, 0, 0, static_cast<int>(button), down});
    };
    if (verb == "buttonup") return press(time, false);
    if (!press(time, true)) return false;
    // button= releases 50 ms later, buttondown= only presses and buttonup= only releases; the ||
    // skips the release for buttondown.
    return verb == "buttondown" || press(time + kReleaseAfter, false);
  }

  // hat=H;DIR with H 0 to 3 and DIR a direction name or centre.
  bool hat(std::uint32_t time, std::string_view arg, std::string_view text) {
    std::size_t semicolon = arg.find(';');
    std::uint32_t hat = 0;
    if (semicolon == std::string_view::npos || !ParseNumber(arg.substr(0, semicolon), kJoystickHats - 1, hat)) {
      return fail("hat= needs H;DIRECTION with H 0 to 3", text);
    }
    std::optional<int> angle = HatAngleByName(arg.substr(semicolon + 1));
    if (!angle) return fail("hat= takes up, upright, right, downright, down, downleft, left, upleft or centre", text);
    // The angle goes in the first raw field and the hat number in the third.
    return add(time, {}, RawInput{RawInput::Kind::JoystickHat, *angle, 0, static_cast<int>(hat), false});
  }

  std::string* error_;
  std::vector<ScriptedMessage> messages_;
};

}  // namespace

std::uint32_t KeyCodeByName(std::string_view name) {
  // Letters map to their upper-case character code and digits to themselves, so "a" and "A" both
  // give 'A'.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(name[0])));
  }
  // Every table name is longer than one character, so any other single character gives 0.
  const KeyName* key = Named(name);
  return key != nullptr ? key->virtualKey : 0;
}

int InputKeyCodeByName(std::string_view name) {
  // A single character of any kind goes to the input layer's own lookup rather than the table.
  if (name.size() == 1) return in::KeyCodeOfCharacter(name[0]);
  const KeyName* key = Named(name);
  return key != nullptr ? key->keyCode : 0;
}

std::optional<std::vector<ScriptedMessage>> ParseInputScript(std::string_view script, std::string* error) {
  Parser parser(error);
  // Loops until only spaces remain, so a trailing comma or trailing spaces end the script cleanly.
  // An empty event between two commas fails as a missing TIME:ACTION.
  while (!Trim(script).empty()) {
    std::size_t comma = script.find(',');
    std::string_view event = Trim(script.substr(0, comma));
    // The first bad event discards everything parsed so far.
    if (!parser.event(event)) return std::nullopt;
    script = comma == std::string_view::npos ? std::string_view() : script.substr(comma + 1);
  }
  return parser.take();
}

}  // namespace zarvo::platform::window
