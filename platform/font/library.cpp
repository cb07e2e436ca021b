// The shared FreeType and fontconfig state: started when the first font (or family list) needs
// it, released with the last font.
#include "platform/font/font_internal.h"

namespace zarvo::platform::font {
namespace {

// A weak pointer, so the shared state is owned only by the fonts (and callers) holding it; once
// the last holder lets go, the next Acquire starts FreeType and fontconfig afresh.
std::weak_ptr<Library>& LivingLibrary() {
  static std::weak_ptr<Library> living;
  return living;
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

}  // namespace

std::shared_ptr<Library> Library::Current() { return LivingLibrary().lock(); }

// Returns the living library when there is one, so every caller shares one FreeType and one
// fontconfig configuration; a new one is published only after both have started.
std::shared_ptr<Library> Library::Acquire(std::string* error) {
  if (auto living = Current()) return living;
  auto library = std::make_shared<Library>();
  // Returning null drops the only reference, so the destructor runs at once; clearing `freetype_`
  // keeps it from calling FT_Done_FreeType on a handle that never started.
  if (FT_Init_FreeType(&library->freetype_) != 0) {
    library->freetype_ = nullptr;
    SetError(error, "FreeType could not start");
    return nullptr;
  }
  library->config_ = FcInitLoadConfigAndFonts();
  if (library->config_ == nullptr) {
    SetError(error, "fontconfig could not load its configuration");
    return nullptr;
  }
  LivingLibrary() = library;
  return library;
}

Library::~Library() {
  for (auto& [file, face] : faces_) FT_Done_Face(face);
  if (freetype_ != nullptr) FT_Done_FreeType(freetype_);
  if (config_ != nullptr) FcConfigDestroy(config_);
}

// Faces are keyed by file and index. A failed open is not stored, so a later call tries the file
// again.
FT_Face Library::OpenFace(const std::string& path, int index, std::string* error) {
  const auto key = std::make_pair(path, index);
  if (auto found = faces_.find(key); found != faces_.end()) return found->second;
  FT_Face face = nullptr;
  if (const FT_Error status = FT_New_Face(freetype_, path.c_str(), index, &face); status != 0) {
    SetError(error, "FreeType cannot open " + path + " (error " + std::to_string(status) + ")");
    return nullptr;
  }
  faces_.emplace(key, face);
  return face;
}

std::shared_ptr<const Font> Library::FindFont(const std::string& key) const {
  const auto found = fonts_.find(key);
  return found == fonts_.end() ? nullptr : found->second.lock();
}

// Expired entries are pruned on each insertion, and an existing key is overwritten, so the map
// never grows past the fonts still alive plus the new one.
void Library::RememberFont(const std::string& key, const std::shared_ptr<const Font>& font) {
  std::erase_if(fonts_, [](const auto& entry) { return entry.second.expired(); });
  fonts_[key] = font;
}

}  // namespace zarvo::platform::font
