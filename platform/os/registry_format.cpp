// The registry store's file format:
//
//   zarvo-registry 1
//   [folder]
//   name=int:-42
//   name=text:any text
//
// A version line, then a section per folder with a value per line; blank lines are allowed.
// Names and texts are printable ASCII; a backslash, "[", "]", "=" and every byte outside
// 0x20..0x7E are written \xHH. Folders appear once, and names once within their folder.
#include <array>
#include <charconv>
#include <cstdint>

#include "platform/os/registry.h"

namespace zarvo::platform::os {
namespace {

// The format's three fixed prefixes are shared by the parser and FormatRegistryStore, so both
// sides read and write the same header and value tags.
constexpr std::string_view kVersionPrefix = "zarvo-registry ";
constexpr std::string_view kIntegerType = "int:";
constexpr std::string_view kTextType = "text:";
constexpr char kHex[] = "0123456789ABCDEF";

// Lower case of a Windows-1252 byte: ASCII letters, the accented capitals 0xC0..0xDE (but the
// multiplication sign) and the four capitals among 0x8A..0x9F.
constexpr std::array<std::uint8_t, 256> MakeFolding() {
  std::array<std::uint8_t, 256> fold{};
  for (int b = 0; b < 256; ++b) fold[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  for (int b = 'A'; b <= 'Z'; ++b) fold[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b + 32);
  for (int b = 0xC0; b <= 0xDE; ++b) {
    // 0xD7 is skipped because it has no lower case. So 0xC9 folds to 0xE9, while 0xD7 stays 0xD7.
    if (b != 0xD7) fold[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b + 0x20);
  }
  fold[0x8A] = 0x9A;
  fold[0x8C] = 0x9C;
  fold[0x8E] = 0x9E;
  fold[0x9F] = 0xFF;
  return fold;
}
// The table is built at compile time. Through RegistryNameLess, names that differ only by these
// case pairs compare neither less nor greater.
constexpr std::array<std::uint8_t, 256> kFolding = MakeFolding();

// This test works whether char is signed or not. Bytes above 0x7F are either negative or above
// 0x7E, so they are always escaped.
bool Plain(char c) { return c >= 0x20 && c <= 0x7E && c != '\\' && c != '[' && c != ']' && c != '='; }

// Each byte that is not plain becomes four characters. For example, "a=b" is written as "a\x3Db".
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (Plain(c)) {
      out += c;
    } else {
      const auto b = static_cast<std::uint8_t>(c);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text an escaped field stands for; false at a byte or escape the format does not allow.
bool Unescape(std::string_view field, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (Plain(field[i])) {
      out += field[i];
      continue;
    }
    // An escape needs the four bytes i..i+3, so a field ending in "\x4" fails. A raw '[', ']', '='
    // or control byte also fails here.
    if (field[i] != '\\' || i + 3 >= field.size() || field[i + 1] != 'x') return false;
    const int high = HexDigit(field[i + 2]), low = HexDigit(field[i + 3]);
    // Rejecting \x00 keeps zero bytes out of every decoded name and text.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;  // no zero bytes
    out += static_cast<char>(high * 16 + low);
    // This step plus the loop's ++i moves past all four bytes of the escape.
    i += 3;
  }
  return true;
}

bool ParseInteger(std::string_view text, std::int32_t& value) {
  // 11 is the length of "-2147483648", so longer input is refused without parsing. from_chars
  // refuses a leading '+' or space and reports overflow, for example "2147483648".
  if (text.empty() || text.size() > 11) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be consumed, so "12a" fails.
  return error == std::errc() && end == text.data() + text.size();
}

class Parser {
 public:
  RegistryParse parse(std::string_view text) {
    if (text.size() > kMaxRegistryBytes) return damaged(0, "larger than 16 MiB");
    int number = 0;
    while (!text.empty()) {
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      // A last line without '\n' is still read. A trailing '\n' adds no empty line.
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      ++number;
      if (line.find('\0') != std::string_view::npos) return damaged(number, "a zero byte");
      if (number == 1) {
        if (!version(line)) return damaged(1, "no version line");
        // For a newer version, nothing after the first line is read. The result carries only the
        // Newer status.
        if (result_.status == RegistryParse::Status::Newer) return std::move(result_);
      } else if (!line.empty() && !entry(line)) {
        return damaged(number, reason_);
      }
    }
    if (number == 0) return damaged(1, "no version line");
    return std::move(result_);
  }

 private:
  // "zarvo-registry N": true for a version this reads, or a newer one (marked).
  bool version(std::string_view line) {
    if (line.substr(0, kVersionPrefix.size()) != kVersionPrefix) return false;
    line.remove_prefix(kVersionPrefix.size());
    int version = 0;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), version);
    // from_chars stops at a '\r', so a line ending in "\r\n" fails here. "zarvo-registry 0" fails
    // too.
    if (error != std::errc() || end != line.data() + line.size() || version < 1) return false;
    if (version > kRegistryVersion) result_.status = RegistryParse::Status::Newer;
    return true;
  }

  bool entry(std::string_view line) {
    // The caller passes only non-empty lines, so front() always has a byte.
    if (line.front() == '[') return section(line);
    if (folder_ == nullptr) return fail("a value before any folder");
    // The first '=' ends the name. A raw '=' later in the value still fails in Unescape.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("not a folder or a value");
    if (!Unescape(line.substr(0, equals), name_)) return fail("a bad escape or character");
    std::string_view data = line.substr(equals + 1);
    RegistryValue value;
    if (data.substr(0, kIntegerType.size()) == kIntegerType) {
      value.type = RegistryValue::Type::Integer;
      if (!ParseInteger(data.substr(kIntegerType.size()), value.integer)) return fail("a bad number");
    } else if (data.substr(0, kTextType.size()) == kTextType) {
      value.type = RegistryValue::Type::Text;
      if (!Unescape(data.substr(kTextType.size()), value.text)) return fail("a bad escape or character");
    } else {
      return fail("an unknown type");
    }
    // name_ is reused as a scratch buffer for each line. The emplace fails when the folder already
    // holds a name that is equal under its ordering.
    if (!folder_->emplace(name_, std::move(value)).second) return fail("a name given twice");
    return true;
  }

  bool section(std::string_view line) {
    if (line.size() < 2 || line.back() != ']') return fail("not a folder or a value");
    if (!Unescape(line.substr(1, line.size() - 2), name_)) return fail("a bad escape or character");
    auto [at, added] = result_.store.emplace(name_, RegistryFolder{});
    if (!added) return fail("a folder given twice");
    folder_ = &at->second;
    return true;
  }

  bool fail(const char* reason) {
    reason_ = reason;
    return false;
  }

  // A fresh result is returned, so folders parsed before the damaged line are dropped.
  RegistryParse damaged(int line, const char* reason) {
    RegistryParse out;
    out.status = RegistryParse::Status::Damaged;
    out.line = line;
    out.reason = reason;
    return out;
  }

  RegistryParse result_;
  RegistryFolder* folder_ = nullptr;
  std::string name_;
  // reason_ only ever holds string literals passed to fail, so the pointer stays valid after parse
  // returns.
  const char* reason_ = "";
};

}  // namespace

bool RegistryNameLess::operator()(std::string_view a, std::string_view b) const {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t x = kFolding[static_cast<std::uint8_t>(a[i])], y = kFolding[static_cast<std::uint8_t>(b[i])];
    if (x != y) return x < y;
  }
  // When one name is a prefix of the other, the shorter sorts first. So "ab" < "ABC", and "abc"
  // versus "ABC" gives false both ways.
  return a.size() < b.size();
}

RegistryParse ParseRegistryStore(std::string_view text) { return Parser().parse(text); }

// Folders and names are written in the store's iteration order. Integers come from to_string, so
// -42 becomes "int:-42", which ParseInteger's 11-character limit accepts.
std::string FormatRegistryStore(const RegistryStore& store) {
  std::string out(kVersionPrefix);
  out += std::to_string(kRegistryVersion);
  out += '\n';
  for (const auto& [folder, values] : store) {
    out += '[';
    AppendEscaped(out, folder);
    out += "]\n";
    for (const auto& [name, value] : values) {
      AppendEscaped(out, name);
      out += '=';
      if (value.type == RegistryValue::Type::Integer) {
        out += kIntegerType;
        out += std::to_string(value.integer);
      } else {
        out += kTextType;
        AppendEscaped(out, value.text);
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace zarvo::platform::os
