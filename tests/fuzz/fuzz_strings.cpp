// String commands driven by bytes against a model made of std::string: one result string is
// kept as a program keeps it and handed back to every command, often as the very text the
// command works on (`s = Right(s, s, 2)`), so a command that frees its previous result before
// reading its text shows up as a use after free.
//
// Input: a stream of operations, each a byte choosing the command, a byte of count, and for
// commands with a text of their own, a length byte and the text's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/result_string.h"
#include "text/strings.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  // A text of up to 255 bytes, ending at its first zero byte as the commands read it.
  std::string text() {
    const std::size_t length = std::min<std::size_t>(byte(), size);
    std::string taken(reinterpret_cast<const char*>(data), length);
    data += length;
    size -= length;
    return taken.substr(0, taken.find('\0'));
  }
};

// The tokeniser as the commands document it: leading delimiters skipped, the token ends at the
// next delimiter, which is consumed.
struct TokenModel {
  std::string text;
  std::size_t position = 0;
  std::string take(std::string_view delimiters) {
    const std::size_t start = text.find_first_not_of(delimiters, position);
    if (start == std::string::npos) {
      position = text.size();
      return "";
    }
    std::size_t end = text.find_first_of(delimiters, start);
    if (end == std::string::npos) end = text.size();
    position = end < text.size() ? end + 1 : end;
    return text.substr(start, end - start);
  }
};

constexpr std::size_t kLongest = 1 << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvo;
  Bytes in{data, size};
  char* s = MakeResultString(nullptr, "");
  std::string model;
  TokenModel tokens;
  bool tokensStarted = false;
  while (in.size > 0) {
    const int op = in.byte() % 12;
    const int count = static_cast<std::int8_t>(in.byte());
    switch (op) {
      case 0:
        s = Left(s, s, count);
        model = count < 1 ? "" : model.substr(0, static_cast<std::size_t>(count));
        break;
      case 1:
        s = Right(s, s, count);
        if (count <= 0) model.clear();
        else if (static_cast<std::size_t>(count) < model.size()) model = model.substr(model.size() - count);
        break;
      case 2:
        s = Mid(s, s, count);
        model = count >= 1 && static_cast<std::size_t>(count) <= model.size() ? model.substr(count - 1, 1) : "";
        break;
      case 3:
        s = Lower(s, s);
        for (char& c : model) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        break;
      case 4:
        s = Upper(s, s);
        for (char& c : model) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        break;
      case 5:
        if (model.size() > kLongest) break;
        s = StringAppendGrow(s, s);
        model += model;
        break;
      case 6:
        s = Reverse(s);
        std::reverse(model.begin(), model.end());
        break;
      case 7: {
        const std::string text = in.text();
        s = StringAppendGrow(s, text.c_str());
        model += text;
        break;
      }
      case 8: {  // the string tokenised by delimiters of its own
        const std::string delimiters = in.text();
        tokens = {model, 0};
        tokensStarted = true;
        s = FirstToken(s, s, delimiters.c_str());
        model = tokens.take(delimiters);
        break;
      }
      case 9:  // the string as its own delimiters
        if (!tokensStarted) break;
        s = NextToken(s, s);
        model = tokens.take(model);
        break;
      case 10: {
        const std::string text = in.text();
        s = Left(s, text.c_str(), count);
        model = count < 1 ? "" : text.substr(0, static_cast<std::size_t>(count));
        break;
      }
      case 11:
        s = StrInt(s, count);
        model = std::to_string(count);
        break;
    }
    Check(s != nullptr && model == s);
  }
  FreeResultString(s);
  return 0;
}
