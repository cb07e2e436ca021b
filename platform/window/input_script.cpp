#include "platform/window/input_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace zarvo::platform::window {
namespace {

constexpr std::uint32_t kReleaseAfter = 50;         // a key or click is released 50 ms later
constexpr std::uint32_t kLatest = 24u * 3600 * 1000;  // a script spans at most a day
constexpr std::size_t kMaxMessages = 100000;

struct KeyName {
  const char* name;
  std::uint32_t code;
};

// Named keys; single letters and digits are looked up by their character.
constexpr KeyName kKeyNames[] = {
    {"space", kVkSpace},      {"escape", kVkEscape},    {"esc", kVkEscape},       {"return", kVkReturn},
    {"enter", kVkReturn},     {"tab", kVkTab},          {"backspace", kVkBack},   {"left", kVkLeft},
    {"right", kVkRight},      {"up", kVkUp},            {"down", kVkDown},        {"shift", kVkShift},
    {"lshift", kVkShift},     {"rshift", kVkShift},     {"ctrl", kVkControl},     {"lctrl", kVkControl},
    {"rctrl", kVkControl},    {"control", kVkControl},  {"alt", kVkAlt},          {"lalt", kVkAlt},
    {"ralt", kVkAlt},         {"home", kVkHome},        {"end", kVkEnd},          {"pageup", kVkPageUp},
    {"pagedown", kVkPageDown}, {"insert", kVkInsert},   {"delete", kVkDelete},    {"pause", kVkPause},
    {"capslock", kVkCapsLock}, {"f1", kVkF1},           {"f2", kVkF1 + 1},        {"f3", kVkF1 + 2},
    {"f4", kVkF1 + 3},        {"f5", kVkF1 + 4},        {"f6", kVkF1 + 5},        {"f7", kVkF1 + 6},
    {"f8", kVkF1 + 7},        {"f9", kVkF1 + 8},        {"f10", kVkF10},          {"f11", kVkF1 + 10},
    {"f12", kVkF12},
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool ParseNumber(std::string_view s, std::uint32_t limit, std::uint32_t& value) {
  if (s.empty() || s.size() > 10) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && value <= limit;
}

// Alt and F10 arrive as system keys, as the first platform reports them.
bool IsSystemKey(std::uint32_t code) { return code == kVkAlt || code == kVkF10; }

Message KeyMessage(std::uint32_t code, bool down) {
  std::uint32_t id = IsSystemKey(code) ? (down ? kMsgSysKeyDown : kMsgSysKeyUp) : (down ? kMsgKeyDown : kMsgKeyUp);
  return {id, code, 0, {}};
}

// The character a key types by itself (letters lower case), or 0.
std::uint32_t TypedCharacter(std::string_view name) {
  if (name.size() != 1) return EqualsIgnoringCase(name, "space") ? ' ' : 0;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return std::isalnum(static_cast<unsigned char>(c)) ? static_cast<std::uint32_t>(c) : 0;
}

class Parser {
 public:
  explicit Parser(std::string* error) : error_(error) {}

  bool event(std::string_view text) {
    std::size_t colon = text.find(':');
    std::uint32_t time = 0;
    if (colon == std::string_view::npos || !ParseNumber(Trim(text.substr(0, colon)), kLatest, time)) {
      return fail("expected TIME:ACTION with TIME in milliseconds", text);
    }
    std::string_view action = Trim(text.substr(colon + 1));
    std::size_t eq = action.find('=');
    std::string_view verb = action.substr(0, eq);
    std::string_view arg = eq == std::string_view::npos ? std::string_view() : action.substr(eq + 1);
    if (verb == "close" && eq == std::string_view::npos) return add(time, {kMsgClose, 0, 0, {}});
    if (eq == std::string_view::npos) return fail("unknown action", text);
    if (verb == "key" || verb == "down" || verb == "up") return key(time, verb, arg, text);
    if (verb == "text") return typed(time, arg, text);
    if (verb == "move") return move(time, arg, text);
    if (verb == "click") return click(time, arg, text);
    return fail("unknown action", text);
  }

  std::vector<ScriptedMessage> take() {
    std::stable_sort(messages_.begin(), messages_.end(),
                     [](const ScriptedMessage& a, const ScriptedMessage& b) { return a.due < b.due; });
    return std::move(messages_);
  }

 private:
  bool fail(const char* reason, std::string_view event) {
    if (error_ != nullptr) *error_ = std::string(reason) + " in \"" + std::string(event.substr(0, 80)) + "\"";
    return false;
  }

  bool add(std::uint32_t due, Message message) {
    if (messages_.size() >= kMaxMessages) return fail("too many events", "");
    messages_.push_back({due, std::move(message)});
    return true;
  }

  bool key(std::uint32_t time, std::string_view verb, std::string_view name, std::string_view text) {
    std::uint32_t code = KeyCodeByName(name);
    if (code == 0) return fail("unknown key name", text);
    if (verb == "up") return add(time, KeyMessage(code, false));
    if (!add(time, KeyMessage(code, true))) return false;
    if (verb == "down") return true;
    if (std::uint32_t c = TypedCharacter(name); c != 0 && !add(time, {kMsgChar, c, 0, {}})) return false;
    return add(time + kReleaseAfter, KeyMessage(code, false));
  }

  bool typed(std::uint32_t time, std::string_view chars, std::string_view text) {
    if (chars.empty()) return fail("text= needs at least one character", text);
    for (char c : chars) {
      if (!add(time, {kMsgChar, static_cast<unsigned char>(c), 0, {}})) return false;
    }
    return true;
  }

  bool move(std::uint32_t time, std::string_view point, std::string_view text) {
    std::size_t semicolon = point.find(';');
    std::uint32_t x = 0, y = 0;
    if (semicolon == std::string_view::npos || !ParseNumber(point.substr(0, semicolon), 0xFFFF, x) ||
        !ParseNumber(point.substr(semicolon + 1), 0xFFFF, y)) {
      return fail("move= needs X;Y client coordinates", text);
    }
    return add(time, {kMsgMouseMove, 0, PackPoint(static_cast<int>(x), static_cast<int>(y)), {}});
  }

  bool click(std::uint32_t time, std::string_view button, std::string_view text) {
    if (button != "left" && button != "right") return fail("click= takes left or right", text);
    bool left = button == "left";
    return add(time, {left ? kMsgLeftButtonDown : kMsgRightButtonDown, 0, 0, {}}) &&
           add(time + kReleaseAfter, {left ? kMsgLeftButtonUp : kMsgRightButtonUp, 0, 0, {}});
  }

  std::string* error_;
  std::vector<ScriptedMessage> messages_;
};

}  // namespace

std::uint32_t KeyCodeByName(std::string_view name) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(name[0])));
  }
  for (const KeyName& k : kKeyNames) {
    if (EqualsIgnoringCase(name, k.name)) return k.code;
  }
  return 0;
}

std::optional<std::vector<ScriptedMessage>> ParseInputScript(std::string_view script, std::string* error) {
  Parser parser(error);
  while (!Trim(script).empty()) {
    std::size_t comma = script.find(',');
    std::string_view event = Trim(script.substr(0, comma));
    if (!parser.event(event)) return std::nullopt;
    script = comma == std::string_view::npos ? std::string_view() : script.substr(comma + 1);
  }
  return parser.take();
}

}  // namespace zarvo::platform::window
