// The current folder, listings, the search, drives, and making and removing folders.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "core/core.h"
#include "files/files.h"
#include "files/state_internal.h"
#include "platform/os/file.h"

namespace zarvo {
namespace {

using files::State;
namespace os = platform::os;

// Sends the line to the core's print callback; without a core or a callback the line is dropped
// silently.
void Print(const std::string& line) {
  const CoreData* core = State().core;
  if (core != nullptr && core->printText != nullptr) core->printText(line.c_str(), 1);
}

// The current entry of the search, or null.
const os::FolderEntry* CurrentEntry() {
  // Null when no search was started, once FindNext has run past the last entry, or when the index
  // is beyond the list, so the Get commands return "" or -1 instead of reading out of range.
  const files::Search& search = State().search;
  return search.open && !search.exhausted && search.index < search.entries.size() ? &search.entries[search.index]
                                                                                  : nullptr;
}

// A time as the C library's ctime writes it, in local time, without its line break.
std::string TimeText(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  char text[64];
  if (::ctime_r(&time, text) == nullptr) return {};
  // ctime_r writes 24 characters followed by a newline, so taking at most 24 drops the line break.
  return std::string(text, strnlen(text, 24));
}

// Fills the checklist with one string (and optionally value A) per entry, every string buffer as
// long as the longest.
template <class Item, class NameOf, class ValueOf>
void FillChecklist(const std::vector<Item>& items, NameOf name, ValueOf value, bool hasValues) {
  CoreData& core = *GetCoreData();
  core.checklistHasValues = hasValues ? 1 : 0;
  core.checklistHasStrings = 1;
  std::size_t longest = 0;
  for (const Item& item : items) longest = std::max(longest, name(item).size());
  int count = 0;
  for (const Item& item : items) {
    // Each buffer is asked for the longest name plus its terminator: for "a" and "bcd" every entry
    // gets 4 bytes. If an entry cannot be made, the loop stops and the count covers only the
    // entries already filled.
    if (longest + 1 > INT32_MAX || !EnsureChecklistEntry(count, static_cast<int>(longest) + 1)) break;
    ChecklistEntry& entry = core.checklist[count];
    const std::string& text = name(item);
    // Clears the whole buffer first, so a shorter name leaves no bytes behind from an earlier,
    // longer string in the same entry.
    std::memset(entry.string, 0, static_cast<std::size_t>(entry.stringCapacity) + 1);
    std::memcpy(entry.string, text.data(), text.size());
    entry.values[0] = value(item);
    ++count;
  }
  core.checklistCount = count;
  // An empty listing leaves the checklist marked not ready.
  core.checklistReady = count > 0 ? 1 : 0;
}

}  // namespace

// ---- Current folder and listings ----------------------------------------------------------------

void SetDir(const char* path) {
  const std::string target = files::PathOf(path);
  // An empty name reports 8003 without calling chdir.
  if (target.empty() || ::chdir(target.c_str()) != 0) files::Report(files::kSetDirFailed);
}

char* GetDir(char* previous) { return MakeResultString(previous, os::CurrentFolder()); }

void Dir() {
  std::vector<os::FolderEntry> entries;
  Print(os::CurrentFolder() + ":");
  os::ListFolder(".", entries);
  for (const os::FolderEntry& entry : entries) Print(entry.directory ? "<dir>" + entry.name : entry.name);
}

void DriveList() {
  for (const std::string& drive : os::Drives()) Print(drive);
}

void ListFiles() {
  std::vector<os::FolderEntry> entries;
  os::ListFolder(".", entries);
  FillChecklist(
      entries, [](const os::FolderEntry& e) -> const std::string& { return e.name; },
      [](const os::FolderEntry& e) { return e.directory ? 1 : 0; }, true);
}

void ListDrives() {
  FillChecklist(
      os::Drives(), [](const std::string& d) -> const std::string& { return d; }, [](const std::string&) { return 0; },
      false);
}

// ---- Search -------------------------------------------------------------------------------------

void FindFirst() {
  files::Search& search = State().search;
  // Resetting the whole search drops the previous listing and puts the index back at the first
  // entry.
  search = {};
  search.open = true;
  // A listing that fails or comes back empty starts the search already exhausted, so the first
  // FindNext reports 8002.
  search.exhausted = !os::ListFolder(".", search.entries) || search.entries.empty();
}

void FindNext() {
  files::Search& search = State().search;
  if (!search.open) return;
  if (search.exhausted) return files::Report(files::kSearchExhausted);
  // Moving past the last entry only marks the search exhausted; the 8002 report comes from the
  // FindNext after that.
  if (++search.index >= search.entries.size()) search.exhausted = true;
}

char* GetFileName(char* previous) {
  const os::FolderEntry* entry = CurrentEntry();
  return MakeResultString(previous, entry != nullptr ? entry->name : "");
}

int GetFileType() {
  const os::FolderEntry* entry = CurrentEntry();
  return entry == nullptr ? -1 : entry->directory ? 1 : 0;
}

char* GetFileDate(char* previous) {
  const os::FolderEntry* entry = CurrentEntry();
  return MakeResultString(previous, entry != nullptr ? TimeText(entry->writeTime) : "");
}

char* GetFileCreation(char* previous) {
  const os::FolderEntry* entry = CurrentEntry();
  return MakeResultString(previous, entry != nullptr ? TimeText(entry->creationTime) : "");
}

// ---- Folders ------------------------------------------------------------------------------------

int PathExist(const char* path) {
  struct stat st {};
  const std::string native = files::PathOf(path);
  // stat follows links, so a link whose target is missing counts as absent.
  return !native.empty() && ::stat(native.c_str(), &st) == 0 ? 1 : 0;
}

void MakeDirectory(const char* path) {
  const std::string native = files::PathOf(path);
  // Mode 0777 is reduced by the process umask; a failure is not reported.
  if (!native.empty()) ::mkdir(native.c_str(), 0777);
}

int DeleteDirectory(const char* path) {
  const std::string native = files::PathOf(path);
  // Returns 1 only when RemoveTree reports success; an empty name returns 0.
  return !native.empty() && os::RemoveTree(native) ? 1 : 0;
}

}  // namespace zarvo
