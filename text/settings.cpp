// Font settings and their queries, and the font checklist.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/errors.h"
#include "core/result_string.h"
#include "text/state_internal.h"
#include "text/text.h"

namespace zarvo {
namespace {

using text::State;

// Reported when the face name cannot be returned as a new string.
constexpr int kOutOfMemory = 101;

void StoreFace(const char* name) {
  auto& face = State().settings.face;
  // The face is zero-filled and then at most 79 bytes are copied, so a longer name is cut but
  // stays terminated. A null name leaves the face all zeros.
  face.fill(0);
  if (name != nullptr) std::strncpy(face.data(), name, face.size() - 1);
}

void SetStyle(bool bold, bool italic) {
  // Each setting change remakes the font through Rebuild, which also releases the device resources
  // built for the old font.
  State().settings.bold = bold;
  State().settings.italic = italic;
  text::Rebuild();
}

void SetOpaque(bool opaque) {
  State().settings.opaque = opaque;
  text::Rebuild();
}

}  // namespace

// ---- Settings -----------------------------------------------------------------------------------

void SetTextFont(const char* name) {
  StoreFace(name);
  // Only the requested set is cleared. characterSet keeps the last set given, so when that set is
  // nonzero the next font is made at the em height in it.
  State().settings.requestedSet = 0;
  text::Rebuild();
}

void SetTextFontWithCharacterSet(const char* name, int characterSet) {
  StoreFace(name);
  State().settings.characterSet = characterSet;
  State().settings.requestedSet = characterSet;
  text::Rebuild();
}

void SetTextSize(int size) {
  text::FontSettings& s = State().settings;
  // An unchanged size returns early and skips the rebuild.
  if (size == s.size) return;
  // Compared unsigned, so a negative size is as large as any.
  s.size = static_cast<unsigned>(size) > static_cast<unsigned>(text::kLargestSize) ? text::kLargestSize : size;
  text::Rebuild();
}

void SetTextToNormal() { SetStyle(false, false); }
void SetTextToItalic() { SetStyle(false, true); }
void SetTextToBold() { SetStyle(true, false); }
void SetTextToBoldItalic() { SetStyle(true, true); }
void SetTextOpaque() { SetOpaque(true); }
void SetTextTransparent() { SetOpaque(false); }
void RebuildFontTexture() { text::Rebuild(); }

// ---- Queries ------------------------------------------------------------------------------------

char* TextFont(char* previous) {
  char* result = MakeResultString(previous, State().settings.face.data());
  if (result == nullptr) State().errors.report(kOutOfMemory);
  return result;
}

int TextSize() { return State().settings.size; }
// Bold adds 2 and italic adds 1: 0 is normal, 1 italic, 2 bold, 3 bold italic.
int TextStyle() { return (State().settings.bold ? 2 : 0) + (State().settings.italic ? 1 : 0); }
int TextBackgroundType() { return State().settings.opaque ? 1 : 0; }

// ---- Checklist ----------------------------------------------------------------------------------

// One pass finds the number of families and the longest name; the second makes every entry
// that long and copies the names in, in the font layer's order.
void PerformChecklistForFonts() {
  CoreData& core = *GetCoreData();
  // The checklist holds strings only, with no values.
  core.checklistHasValues = 0;
  core.checklistHasStrings = 1;
  const std::vector<std::string> families = platform::font::FontFamilies();
  std::size_t longest = 0;
  for (const std::string& name : families) longest = std::max(longest, name.size());
  // Room for the longest name and its terminator. For example, the names "Arial" and "Courier New"
  // give every entry a length of 12.
  const int length = static_cast<int>(longest) + 1;

  int count = 0;
  for (const std::string& name : families) {
    // When an entry cannot be made, the list ends with the names copied so far.
    if (!EnsureChecklistEntry(count, length)) break;
    ChecklistEntry& entry = core.checklist[count];
    // The entry's whole capacity is cleared, so a longer name left from an earlier checklist
    // cannot show past the end of this one.
    std::memset(entry.string, 0, static_cast<std::size_t>(entry.stringCapacity) + 1);
    std::memcpy(entry.string, name.data(), name.size());
    ++count;
  }
  core.checklistCount = count;
  // The list is ready only when at least one family was copied.
  core.checklistReady = count > 0 ? 1 : 0;
}

}  // namespace zarvo
