// The pieces behind font.h: the shared FreeType and fontconfig state with its caches, face
// matching, and glyph rasterising. Only platform/font includes this header (it brings in
// FreeType and fontconfig).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/font/font.h"

namespace zarvo::platform::font {

// ---- Shared state -----------------------------------------------------------------------------

// FreeType, fontconfig's configuration, the faces opened so far and the fonts alive. Every
// font holds the library, so it lives exactly as long as some font does.
class Library {
 public:
  // The library living fonts share, or a new one; null (with `error`) when FreeType or
  // fontconfig cannot start. When no font holds it, a library serves only its caller.
  static std::shared_ptr<Library> Acquire(std::string* error);
  // The living library, if any.
  static std::shared_ptr<Library> Current();

  Library() = default;
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  FcConfig* config() const { return config_; }

  // The face at `index` of a file, opened on first use and kept for the library's life.
  FT_Face OpenFace(const std::string& path, int index, std::string* error);
  int openFaceCount() const { return static_cast<int>(faces_.size()); }

  // Fonts made for a request key, while something holds them.
  std::shared_ptr<const Font> FindFont(const std::string& key) const;
  void RememberFont(const std::string& key, const std::shared_ptr<const Font>& font);

 private:
  FT_Library freetype_ = nullptr;
  FcConfig* config_ = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces_;
  std::map<std::string, std::weak_ptr<const Font>> fonts_;
};

// ---- Matching ---------------------------------------------------------------------------------

struct MatchedFace {
  std::string path;
  int index = 0;
  std::string family;
  bool bold = false;    // the face itself is bold (semi-bold or heavier)
  bool italic = false;  // the face itself is italic or oblique
};

struct FacePattern {
  std::string family;  // UTF-8; empty: fontconfig's default face
  bool monospace = false;
  int weight = kWeightNormal;
  bool italic = false;
  int characterSet = kAnsiCharacterSet;
};

// fontconfig's best scalable face for the pattern, substitutes included; nothing when no
// scalable font is installed.
std::optional<MatchedFace> MatchFace(FcConfig* config, const FacePattern& pattern, std::string* error);

// The English family names of every scalable font, each once, sorted.
std::vector<std::string> ListFamilies(FcConfig* config);

// A face name as UTF-8: kept when it is UTF-8 already, else read in the font's character set
// (Windows-1252 for the symbol set), as a program written for that code page wrote it.
std::string FaceNameAsUtf8(std::string_view name, int characterSet);

// ---- Glyphs -----------------------------------------------------------------------------------

// A rasterised glyph: a mask of on (1) and off (0) pixels placed relative to its cell's top
// left, and how far it moves the pen.
struct Glyph {
  int advance = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> mask;  // width * height
};

// Styles drawn by the rasteriser because the face lacks them.
struct Synthesis {
  int boldStrength = 0;  // pixels each stroke is thickened by (and the advance grows by)
  bool oblique = false;  // shear the outline to the right
};

// Loads and renders glyph `index` of the face at its active size, monochrome; `ascent` places
// the baseline below the cell top. A glyph that cannot be loaded is empty.
Glyph RasteriseGlyph(FT_Face face, FT_UInt index, const Synthesis& synthesis, int ascent);

// Keeps a glyph inside a fixed cell: moves it left or right when it sticks out on one side
// and fits, then cuts off what still lies outside.
void FitGlyphToCell(Glyph& glyph, int cellWidth, int cellHeight);

}  // namespace zarvo::platform::font
