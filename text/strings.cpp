/*
 * Implements the string commands over C strings. A null argument reads as empty through View, and
 * each new string comes back through Result, which passes the text and the caller's previous
 * string to MakeResultString and raises runtime error 101 when no string is made. Reverse changes
 * its argument in place and StringAppend writes into the caller's buffer; the others leave their
 * inputs alone. Character positions are 1-based, and 0 means not found. FirstToken copies its text
 * into one static tokeniser that NextToken shares, so NextToken carries on with whatever text the
 * latest FirstToken was given.
 */
#include "text/strings.h"

#include <clocale>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/result_string.h"

namespace zarvo {
namespace {

constexpr int kAllocationFailed = 101;

std::string_view View(const char* s) { return s != nullptr ? std::string_view(s) : std::string_view(); }

// Every result goes through here: a new string through the memory service, or error 101.
char* Result(char* previous, std::string_view text) {
  char* result = MakeResultString(previous, text);
  if (result == nullptr) SetRuntimeError(kAllocationFailed);
  return result;
}

// The tokeniser's own copy of the text and how far it has got.
struct Tokens {
  // A copy, so the caller's string may change or be freed between FirstToken and NextToken.
  std::string text;
  std::size_t position = 0;
};

Tokens& TokenState() {
  static Tokens tokens;
  return tokens;
}

char* TakeToken(char* previous, const char* delimiters) {
  Tokens& t = TokenState();
  std::string_view delims = View(delimiters);
  // Leading delimiters are skipped. When only delimiters remain, the position moves to the end and
  // an empty string comes back, and later calls keep returning empty.
  std::size_t start = t.text.find_first_not_of(delims, t.position);
  if (start == std::string::npos) {
    t.position = t.text.size();
    return Result(previous, "");
  }
  // With an empty or null delimiter set nothing ends the token, so the rest of the text comes back
  // as one token.
  std::size_t end = t.text.find_first_of(delims, start);
  if (end == std::string::npos) end = t.text.size();
  // Only the one delimiter that ended the token is passed here; a run of delimiters is skipped by
  // the next call. For example, "a,,b" with "," gives "a" with the position at 2, then "b", then
  // "".
  t.position = end < t.text.size() ? end + 1 : end;  // past the delimiter that ended the token
  return Result(previous, std::string_view(t.text).substr(start, end - start));
}

// Length of the leading decimal number (after white space) in s: sign, digits, fraction and
// an exponent that has digits. Returns where the number starts through `start`.
std::size_t LeadingNumber(std::string_view s, std::size_t& start, bool integerOnly) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  start = i;
  // A sign counts only when digits follow it, because a count of 0 below returns 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  auto digits = [&](std::size_t& p) {
    std::size_t from = p;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
    return p - from;
  };
  std::size_t count = digits(i);
  // A point counts only with a digit on at least one side of it. "5." and ".5" are numbers, while
  // "." alone leaves the count at 0.
  if (!integerOnly && i < s.size() && s[i] == '.') {
    std::size_t afterPoint = i + 1;
    std::size_t fraction = digits(afterPoint);
    if (count + fraction > 0) {
      i = afterPoint;
      count += fraction;
    }
  }
  if (count == 0) return 0;
  // An exponent is taken only when it has at least one digit, so "2e" and "2e+" both read as 2
  // with length 1.
  if (!integerOnly && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    if (digits(e) > 0) i = e;
  }
  // The length runs from the sign, if any. For example, "  -1.5e3x" gives start 2 and length 7.
  return i - start;
}

}  // namespace

// The code of the first byte, from 0 to 255. An empty or null string gives 0.
int Asc(const char* s) { return s != nullptr ? static_cast<unsigned char>(s[0]) : 0; }

char* Chr(char* previous, int code) {
  char c = static_cast<char>(code);
  // Code 0 gives an empty string rather than one holding a terminator. Other codes keep only their
  // low byte, so 321 gives "A".
  return Result(previous, std::string_view(&c, 1).substr(0, c != 0 ? 1 : 0));
}

char* Bin(char* previous, int value) {
  // A "%" followed by all 32 bits from the highest down, always 33 characters. For example, 5
  // gives "%", 29 zeros, then 101.
  char bits[34] = "%";
  auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 32; ++i) bits[1 + i] = (v >> (31 - i)) & 1 ? '1' : '0';
  return Result(previous, std::string_view(bits, 33));
}

char* Hex(char* previous, int value) {
  char text[16];
  // The int's bits are shown as unsigned upper-case hex with no leading zeros, so -1 gives
  // FFFFFFFF.
  int n = std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return Result(previous, std::string_view(text, static_cast<std::size_t>(n)));
}

char* Str(char* previous, float value) {
  char text[64];
  // Twelve significant digits of the value widened to double. %g drops trailing zeros and switches
  // to an exponent for very large or very small values.
  int n = std::snprintf(text, sizeof text, "%.12g", static_cast<double>(value));
  return Result(previous, std::string_view(text, static_cast<std::size_t>(n)));
}

char* StrInt(char* previous, int value) {
  char text[16];
  int n = std::snprintf(text, sizeof text, "%d", value);
  return Result(previous, std::string_view(text, static_cast<std::size_t>(n)));
}

char* StrDouble(char* previous, double value) {
  char text[64];
  // Sixteen significant digits, formatted the same way as Str.
  int n = std::snprintf(text, sizeof text, "%.16g", value);
  return Result(previous, std::string_view(text, static_cast<std::size_t>(n)));
}

float Val(const char* s) {
  std::string_view text = View(s);
  std::size_t start = 0;
  std::size_t length = LeadingNumber(text, start, false);
  if (length == 0) return 0.0f;
  // Read with the "C" locale whatever the program set: the decimal point is always '.'.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  // Only the matched span is handed to strtod_l, so trailing text such as "3.5kg" is never read.
  std::string number(text.substr(start, length));
  return static_cast<float>(strtod_l(number.c_str(), nullptr, cLocale));
}

std::int64_t ValInt64(const char* s) {
  std::string_view text = View(s);
  std::size_t start = 0;
  // Integer digits only, so "12.9" gives 12 and "1e3" gives 1.
  std::size_t length = LeadingNumber(text, start, true);
  if (length == 0) return 0;
  const char* first = text.data() + start;
  // from_chars accepts a "-" but not a "+", so the plus sign is stepped over here.
  if (*first == '+') ++first, --length;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(first, first + length, value);
  // Too many digits saturate at the int64 limit in the number's direction instead of wrapping
  // around.
  if (error == std::errc::result_out_of_range) {
    return *first == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return value;
}

int Len(const char* s) { return static_cast<int>(View(s).size()); }

char* Left(char* previous, const char* s, int count) {
  std::string_view text = View(s);
  if (count < 1) return Result(previous, "");
  // substr clamps a count past the end, so the whole string comes back.
  return Result(previous, text.substr(0, static_cast<std::size_t>(count)));
}

char* Right(char* previous, const char* s, int count) {
  std::string_view text = View(s);
  if (count <= 0) return Result(previous, "");
  // A count at or beyond the length returns the whole string.
  if (static_cast<std::size_t>(count) >= text.size()) return Result(previous, text);
  return Result(previous, text.substr(text.size() - static_cast<std::size_t>(count)));
}

char* Mid(char* previous, const char* s, int position) {
  std::string_view text = View(s);
  // Returns the single character at the 1-based position, not a run. Positions outside 1 to the
  // length give an empty string.
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return Result(previous, "");
  return Result(previous, text.substr(static_cast<std::size_t>(position) - 1, 1));
}

char* Space(char* previous, int count) {
  // A zero or negative count gives an empty string.
  return Result(previous, std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' '));
}

char* Lower(char* previous, const char* s) {
  std::string text(View(s));
  for (char& c : text) {
    // Only A to Z are changed. Bytes above 127 are left as they are whatever the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return Result(previous, text);
}

char* Upper(char* previous, const char* s) {
  std::string text(View(s));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return Result(previous, text);
}

int StringAppend(char* destination, const char* source) {
  std::string_view added = View(source);
  if (destination != nullptr) {
    // The destination must already hold a terminated string with room for the source after it;
    // memmove allows the source to overlap it. The return is the source's length plus one for the
    // terminator, also when the destination is null and nothing is written.
    char* end = destination + std::strlen(destination);
    if (!added.empty()) std::memmove(end, added.data(), added.size());
    end[added.size()] = 0;
  }
  return static_cast<int>(added.size()) + 1;
}

char* StringAppendGrow(char* destination, const char* source) {
  // The join is built in a new string and passed to Result with the destination as the previous
  // string.
  std::string joined(View(destination));
  joined += View(source);
  return Result(destination, joined);
}

char* Reverse(char* s) {
  // Only a null argument makes a new, empty string. Otherwise the bytes are reversed in place and
  // the same pointer is returned.
  if (s == nullptr) return Result(nullptr, "");
  std::size_t n = std::strlen(s);
  for (std::size_t i = 0; i < n / 2; ++i) std::swap(s[i], s[n - 1 - i]);
  return s;
}

int FindFirstChar(const char* s, const char* c) {
  std::string_view text = View(s);
  // Only the first character of c is searched for. An empty or null c gives 0.
  if (View(c).empty()) return 0;
  std::size_t at = text.find(c[0]);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int FindLastChar(const char* s, const char* c) {
  std::string_view text = View(s);
  if (View(c).empty()) return 0;
  std::size_t at = text.rfind(c[0]);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int FindSubString(const char* s, const char* t) {
  // An empty t is found at the start, giving 1 even in an empty s.
  std::size_t at = View(s).find(View(t));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// Returns 1 when equal and 0 otherwise, not an ordering. Null and empty strings compare equal.
int CompareStrings(const char* a, const char* b) { return View(a) == View(b) ? 1 : 0; }

char* FirstToken(char* previous, const char* s, const char* delimiters) {
  Tokens& t = TokenState();
  // Each FirstToken replaces the text and restarts at position 0, dropping any tokens still left
  // from before.
  t.text.assign(View(s));
  t.position = 0;
  return TakeToken(previous, delimiters);
}

char* NextToken(char* previous, const char* delimiters) { return TakeToken(previous, delimiters); }

}  // namespace zarvo
