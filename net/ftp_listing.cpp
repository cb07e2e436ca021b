/*
 * Turns the text of a remote folder listing into entries. ParseListing splits the text at each
 * '\n', drops a trailing '\r', and reads each line as MLSD facts or else tries the Unix style and
 * then the DOS style. Lines that no parser accepts, and entries whose names fail SafeLocalName,
 * are skipped without notice. Reading stops once kMaxEntries entries are kept.
 */
#include "net/ftp_listing.h"

#include <cctype>
#include <charconv>

namespace zarvo::net {
namespace {

// Succeeds only when the whole text is unsigned digits; empty text, a sign, trailing characters or
// a value past 64 bits all fail.
bool ParseSize(std::string_view text, std::uint64_t& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// "type=file;size=12;modify=...; name"
bool ParseMachineLine(std::string_view line, FtpEntry& entry) {
  // Everything after the first space is the name, spaces included; the facts are before it.
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  std::string_view facts = line.substr(0, space);
  entry.name = std::string(line.substr(space + 1));
  bool typed = false;
  while (!facts.empty()) {
    const std::size_t semi = facts.find(';');
    const std::string_view fact = facts.substr(0, semi);
    facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
    const std::size_t equals = fact.find('=');
    // A fact without '=' is ignored.
    if (equals == std::string_view::npos) continue;
    const std::string_view key = fact.substr(0, equals), value = fact.substr(equals + 1);
    if (EqualNoCase(key, "type")) {
      if (EqualNoCase(value, "file")) {
        entry.type = 0;
      } else if (EqualNoCase(value, "dir")) {
        entry.type = 1;
      } else {
        return false;  // cdir, pdir, links and the like
      }
      typed = true;
    } else if (EqualNoCase(key, "size") && !ParseSize(value, entry.size)) {
      entry.size = 0;
    }
  }
  // A line with no type fact is not an entry.
  return typed;
}

// Takes up to `count` runs of non-space characters, skipping any spaces between them. With count 8
// on the Unix example below, the fields run from "drwxr-xr-x" to "12:00" and rest is "name". When
// the line has fewer fields, rest is empty.
std::vector<std::string_view> Fields(std::string_view line, std::size_t count, std::string_view& rest) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (fields.size() < count) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) break;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  // The name is what follows the fields and one space: names may begin with spaces.
  rest = at < line.size() ? line.substr(at + 1) : std::string_view();
  return fields;
}

// "drwxr-xr-x 2 owner group 4096 Jan  1 12:00 name"
bool ParseUnixLine(std::string_view line, FtpEntry& entry) {
  if (line.empty() || (line[0] != '-' && line[0] != 'd')) return false;
  std::string_view rest;
  const std::vector<std::string_view> fields = Fields(line, 8, rest);
  // The fifth field is the size; a line with fewer than 8 fields or a non-numeric size is not a
  // Unix line.
  if (fields.size() < 8 || !ParseSize(fields[4], entry.size)) return false;
  entry.type = line[0] == 'd' ? 1 : 0;
  entry.name = std::string(rest);
  return true;
}

// "01-31-24  10:00AM       <DIR>          name" or "... 1234 name"
bool ParseDosLine(std::string_view line, FtpEntry& entry) {
  // A DOS line begins with a date such as "01-31-24": a digit first and '-' as the third
  // character.
  if (line.size() < 8 || !std::isdigit(static_cast<unsigned char>(line[0])) || line[2] != '-') return false;
  std::string_view rest;
  const std::vector<std::string_view> fields = Fields(line, 3, rest);
  if (fields.size() < 3) return false;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (fields[2] == "<DIR>") {
    entry.type = 1;
    entry.size = 0;
  } else if (ParseSize(fields[2], entry.size)) {
    entry.type = 0;
  } else {
    return false;
  }
  entry.name = std::string(rest);
  return true;
}

}  // namespace

bool SafeLocalName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive prefix
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Path separators and control characters would let a name leave the current folder or garble
    // it.
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::vector<FtpEntry> ParseListing(std::string_view text, bool machine) {
  std::vector<FtpEntry> entries;
  // Any lines beyond kMaxEntries kept entries are not read.
  while (!text.empty() && entries.size() < kMaxEntries) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    FtpEntry entry;
    const bool parsed = machine ? ParseMachineLine(line, entry) : (ParseUnixLine(line, entry) || ParseDosLine(line, entry));
    if (parsed && SafeLocalName(entry.name)) entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace zarvo::net
