// The memblock module as the core and the other engine modules see it: the module entries,
// the services through which the file (and later the network) module makes, reads and drops
// memblocks, and the conversion table whose rows the owning modules fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "core/core_data.h"

namespace zarvo::memblock {

inline constexpr int kMaxNumber = 257;      // memblock commands take 1..257
inline constexpr int kMaxFileNumber = 255;  // copies and the file module's commands take 1..255

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                         // an empty store
void Destructor();                          // frees every memblock
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);          // keeps the record, binds the image and bitmap rows
bool Ready();                               // between Constructor and Destructor

// ---- Services for the file and network modules (numbers already checked by the caller) ------------
// A memblock of `size` zero bytes under the number, replacing one there; its bytes, or null
// after reporting MakeMemblock's codes (5106 size not positive, 5104 no memory).
std::uint8_t* MakeForFile(int memblock, std::uint64_t size);
void Delete(int memblock);
std::uint64_t SizeOf(int memblock);         // 0 when there is none
std::uint8_t* DataOf(int memblock);         // null when there is none
// Records a smaller size (the bytes beyond it stay allocated until the memblock goes); a larger
// size is refused.
void SetRecordedSize(int memblock, std::uint64_t size);
// The two tables, indexed by number (0..kMaxNumber): each memblock's bytes (null when free) and size.
struct Tables {
  std::uint8_t* const* data;
  const std::uint64_t* sizes;
};
Tables TableView();

// ---- Conversions ------------------------------------------------------------------------------------
// One row per kind of object a memblock converts to and from. The owning module fills its row
// when it comes up (SetConversion) and empties it when it goes down; an empty row's commands do
// nothing. Images and bitmaps are bound by PassCoreData; sounds and meshes by their modules.
enum class Kind { Image, Bitmap, Sound, Mesh, Count };

// What a source module says of an object before its data is copied: the layout's header
// words in order, and the size of the data that follows them.
struct Shape {
  std::uint32_t words[7] = {};
  std::uint64_t dataBytes = 0;
};
// Where the data goes: memory for exactly shape.dataBytes bytes, or null when there is none.
using PlaceFn = std::function<std::uint8_t*(const Shape& shape)>;
// What `get` returns when `place` gave no memory (the memblock module reports 5104), and when
// the source module has already reported why it could not (or had nothing to report).
inline constexpr int kNoPlace = -1;
inline constexpr int kReported = -2;

struct ConversionRow {
  std::size_t headerBytes = 0;  // a multiple of 4: the header words written before the data
  // Copies object `id` into memory from `place`: 0 when copied, kNoPlace, kReported, or the
  // source module's code for the id (out of range, absent, unreadable) for the memblock module
  // to report.
  int (*get)(int id, const PlaceFn& place) = nullptr;
  // The code for a target number that may not be made (out of range), else 0.
  int (*checkTarget)(int id) = nullptr;
  // The layout check of a whole memblock (memblock_layout.h): 0 or 5105.
  int (*check)(std::span<const std::uint8_t> block) = nullptr;
  // Makes or refills object `id` from a checked memblock; its own codes are its module's.
  void (*set)(int id, std::span<const std::uint8_t> block) = nullptr;
};

void SetConversion(Kind kind, const ConversionRow& row);  // an empty row clears the kind
const ConversionRow& Conversion(Kind kind);

// The memblock commands of a row: object into memblock, memblock into object, with the checks
// and codes every kind shares (5101, 5103, 5104, 5105).
void MakeMemblockFrom(Kind kind, int memblock, int id);
void MakeFromMemblock(Kind kind, int id, int memblock);

}  // namespace zarvo::memblock
