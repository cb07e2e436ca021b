// The memblock store: numbered blocks, typed access, copies, arrays, the services of the file
// module and the shared steps of every conversion.
#include "files/memblock.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "files/memblock_internal.h"
#include "files/memblock_layout.h"

namespace zarvo::memblock {
namespace {

// Codes reported through the error slot: 109 and 53 belong to the array commands, the 51xx ones to
// the rest of the module.
enum Code : int {
  kNoArray = 109,
  kNoElements = 53,
  kBadNumber = 5101,
  kExists = 5102,
  kMissing = 5103,
  kNoMemory = 5104,
  kOutOfRange = 5105,
  kBadSize = 5106,
  kByteTooLarge = 5107,
  kWordTooLarge = 5108,
};

// Deleter that lets a Block be freed with std::free, matching the calloc and malloc in Allocate.
struct FreeBlock {
  void operator()(std::uint8_t* block) const { std::free(block); }
};
using Block = std::unique_ptr<std::uint8_t, FreeBlock>;

// All module state, indexed directly by memblock number. Slot 0 exists in both tables, but no
// command accepts it because InRange starts at 1. A null data entry means the number is free;
// Install writes data and size together, so a free number has size 0.
struct MemblockState {
  std::array<std::uint8_t*, kMaxNumber + 1> data{};  // from the system heap, zero-filled when made
  std::array<std::uint64_t, kMaxNumber + 1> sizes{};
  std::array<ConversionRow, static_cast<int>(Kind::Count)> rows{};
  ErrorSlot errors;
  CoreData* core = nullptr;
  bool ready = false;
};

MemblockState& State() {
  static MemblockState state;
  return state;
}

void Report(int code) { State().errors.report(code); }

// Puts a block under the number, freeing the one it replaces.
void Install(int memblock, Block block, std::uint64_t size) {
  // Also takes a null block: the old bytes are freed and the entry is left empty with size 0,
  // which is how Delete and FreeAll clear numbers.
  MemblockState& s = State();
  std::free(s.data[memblock]);
  s.data[memblock] = block.release();
  s.sizes[memblock] = size;
}

void FreeAll() {
  for (int n = 0; n <= kMaxNumber; ++n) Install(n, nullptr, 0);
}

// The machine's memory: no block can be larger (and asking the heap for an absurd size is
// itself an error in some allocators).
std::uint64_t PhysicalMemory() {
  // Worked out once. When sysconf gives no positive page count or page size, the limit falls back
  // to SIZE_MAX, so only the SIZE_MAX test in Allocate remains.
  static const std::uint64_t bytes = [] {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                                     : std::uint64_t{SIZE_MAX};
  }();
  return bytes;
}

Block Allocate(std::uint64_t size, bool zeroed) {
  // Size 0 also yields null, so callers that must tell a bad size apart from no memory test for 0
  // before reporting 5104.
  if (size == 0 || size > SIZE_MAX || size > PhysicalMemory()) return nullptr;
  // Plain and file memblocks ask for zeroed memory; conversions and array copies ask for raw
  // memory because they overwrite every byte.
  return Block(static_cast<std::uint8_t*>(zeroed ? std::calloc(1, size) : std::malloc(size)));
}

bool InRange(int memblock, int highest) { return memblock >= 1 && memblock <= highest; }

// The memblock's bytes, or null with 5101 (number) or 5103 (missing) reported.
std::uint8_t* Find(int memblock, int highest = kMaxNumber) {
  if (!InRange(memblock, highest)) {
    Report(kBadNumber);
    return nullptr;
  }
  // Missing is reported, but the null entry is still returned, so callers only test the result.
  if (State().data[memblock] == nullptr) Report(kMissing);
  return State().data[memblock];
}

// Whether `width` bytes at `position` lie inside the memblock.
bool Inside(int memblock, std::int64_t position, std::uint64_t width) {
  const std::uint64_t size = State().sizes[memblock];
  // Testing size >= width first keeps size - width from wrapping. Example: size 10 and width 4
  // accept positions 0 to 6. The number is not checked here, so callers must pass one already
  // validated.
  return position >= 0 && size >= width && static_cast<std::uint64_t>(position) <= size - width;
}

// The bytes of a value of type T at the position, or null with 5101, 5103 or 5105 reported.
template <class T>
std::uint8_t* ValueAt(int memblock, std::int64_t position) {
  std::uint8_t* data = Find(memblock);
  if (data == nullptr) return nullptr;
  if (!Inside(memblock, position, sizeof(T))) {
    Report(kOutOfRange);
    return nullptr;
  }
  return data + position;
}

// Memblocks are little-endian, as this machine is.
template <class T>
void Store(int memblock, std::int64_t position, T value) {
  if (std::uint8_t* at = ValueAt<T>(memblock, position)) std::memcpy(at, &value, sizeof value);
}

template <class T>
T Load(int memblock, std::int64_t position) {
  // Value-initialised, so a failed read returns 0 after the error has been reported.
  T value{};
  if (const std::uint8_t* at = ValueAt<T>(memblock, position)) std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

// ---- Module entries -----------------------------------------------------------------------------

void Constructor() {
  FreeAll();
  State().ready = true;
}

void Destructor() {
  FreeAll();
  // Emptying the rows makes every conversion command a silent no-op until the owning modules fill
  // them again.
  State().rows = {};
  State().ready = false;
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

bool Ready() { return State().ready; }

// ---- Services -----------------------------------------------------------------------------------

std::uint8_t* MakeForFile(int memblock, std::uint64_t size) {
  // Unlike MakeMemblock, this replaces a memblock already under the number instead of refusing it
  // with 5102.
  if (!InRange(memblock, kMaxNumber)) {
    Report(kBadNumber);
    return nullptr;
  }
  // Checked here because Allocate also fails on 0, which would otherwise be reported as 5104.
  if (size == 0) {
    Report(kBadSize);
    return nullptr;
  }
  Block block = Allocate(size, true);
  if (!block) {
    Report(kNoMemory);
    return nullptr;
  }
  Install(memblock, std::move(block), size);
  return State().data[memblock];
}

void Delete(int memblock) {
  // Silent for a bad or free number, unlike DeleteMemblock, which reports through Find.
  if (InRange(memblock, kMaxNumber)) Install(memblock, nullptr, 0);
}

std::uint64_t SizeOf(int memblock) { return InRange(memblock, kMaxNumber) ? State().sizes[memblock] : 0; }

std::uint8_t* DataOf(int memblock) { return InRange(memblock, kMaxNumber) ? State().data[memblock] : nullptr; }

void SetRecordedSize(int memblock, std::uint64_t size) {
  // Only shrinks an existing block. Typed access, copies and conversions are then bounded by the
  // recorded size, not by the allocation.
  if (InRange(memblock, kMaxNumber) && State().data[memblock] != nullptr && size <= State().sizes[memblock]) {
    State().sizes[memblock] = size;
  }
}

// Raw pointers into the live tables. Entries change with every Install, so a reader must look
// again after any memblock is made or deleted.
Tables TableView() { return {State().data.data(), State().sizes.data()}; }

// ---- Conversions --------------------------------------------------------------------------------

void SetConversion(Kind kind, const ConversionRow& row) { State().rows[static_cast<int>(kind)] = row; }

const ConversionRow& Conversion(Kind kind) { return State().rows[static_cast<int>(kind)]; }

void MakeMemblockFrom(Kind kind, int memblock, int id) {
  const ConversionRow& row = Conversion(kind);
  // An empty row means the owning module is down: nothing is done and nothing is reported.
  if (row.get == nullptr) return;
  if (!InRange(memblock, kMaxNumber)) return Report(kBadNumber);
  // The new block is made and filled before the old one under the number is freed.
  Block block;
  std::uint64_t size = 0;
  // The source module calls place with the object's shape. The callback sizes and allocates the
  // block, writes its header and returns where the data goes; null tells the source there is no
  // room.
  const int code = row.get(id, [&](const Shape& shape) -> std::uint8_t* {
    if (shape.dataBytes > UINT64_MAX - row.headerBytes) return nullptr;
    size = row.headerBytes + shape.dataBytes;
    block = Allocate(size, false);
    if (!block) return nullptr;
    const std::span<std::uint8_t> header(block.get(), row.headerBytes);
    // Writes headerBytes / 4 words, capped at the seven a Shape holds. For pictures, 12 / 4 gives
    // 3 words: width, height and depth.
    for (std::size_t i = 0; i < row.headerBytes / 4 && i < std::size(shape.words); ++i) {
      memblock_layout::PutWord(header, i * 4, shape.words[i]);
    }
    return block.get() + row.headerBytes;
  });
  // On every early return the new block's unique_ptr frees it, and the old memblock stays under
  // the number.
  if (code == kNoPlace) return Report(kNoMemory);
  if (code == kReported) return;
  if (code != 0) return Report(code);
  Install(memblock, std::move(block), size);
}

void MakeFromMemblock(Kind kind, int id, int memblock) {
  const ConversionRow& row = Conversion(kind);
  if (row.set == nullptr) return;
  // Checks run in order: target number, then memblock number and presence, then layout. As a
  // result, set only sees a block whose header the row accepted.
  if (const int code = row.checkTarget != nullptr ? row.checkTarget(id) : 0; code != 0) return Report(code);
  const std::uint8_t* data = Find(memblock);
  if (data == nullptr) return;
  // The span covers the recorded size, which SetRecordedSize may have made smaller than the
  // allocation.
  const std::span<const std::uint8_t> block(data, State().sizes[memblock]);
  if (const int code = row.check != nullptr ? row.check(block) : 0; code != 0) return Report(code);
  row.set(id, block);
}

}  // namespace zarvo::memblock

namespace zarvo {

using memblock::Find;
using memblock::Report;
using memblock::State;

// ---- Store --------------------------------------------------------------------------------------

void MakeMemblock(int memblock, std::int64_t size) {
  // The order of checks decides the code: MakeMemblock(300, 0) reports 5101, and an existing
  // number with size 0 reports 5102, not 5106.
  if (!memblock::InRange(memblock, memblock::kMaxNumber)) return Report(memblock::kBadNumber);
  if (State().data[memblock] != nullptr) return Report(memblock::kExists);
  if (size <= 0) return Report(memblock::kBadSize);
  memblock::Block block = memblock::Allocate(static_cast<std::uint64_t>(size), true);
  if (!block) return Report(memblock::kNoMemory);
  memblock::Install(memblock, std::move(block), static_cast<std::uint64_t>(size));
}

void DeleteMemblock(int memblock) {
  // Through Find, a bad or free number is reported as 5101 or 5103 instead of being ignored.
  if (Find(memblock) != nullptr) memblock::Install(memblock, nullptr, 0);
}

int MemblockExist(int memblock) {
  if (!memblock::InRange(memblock, memblock::kMaxNumber)) {
    Report(memblock::kBadNumber);
    return 0;
  }
  return State().data[memblock] != nullptr ? 1 : 0;
}

void* GetMemblockPtr(int memblock) { return Find(memblock); }

std::int64_t GetMemblockSize(int memblock) {
  return Find(memblock) != nullptr ? static_cast<std::int64_t>(State().sizes[memblock]) : 0;
}

void CopyMemblock(int from, int to, std::int64_t fromPosition, std::int64_t toPosition, std::int64_t bytes) {
  // These numbers run only to kMaxFileNumber (255), so memblocks 256 and 257 report 5101.
  const std::uint8_t* source = Find(from, memblock::kMaxFileNumber);
  if (source == nullptr) return;
  std::uint8_t* target = Find(to, memblock::kMaxFileNumber);
  if (target == nullptr) return;
  // Both positions inside their blocks and the bytes inside from there; then one memmove,
  // which also copies within one block when the ranges overlap.
  const auto count = static_cast<std::uint64_t>(bytes);
  // Each start position must lie inside its own block, even for a zero-byte copy. Example: a
  // 100-byte source with fromPosition 90 and bytes 20 fails 90 <= 100 - 20, so 5105 is reported
  // and nothing is copied.
  if (bytes < 0 || !memblock::Inside(from, fromPosition, 1) || !memblock::Inside(to, toPosition, 1) ||
      !memblock::Inside(from, fromPosition, count) || !memblock::Inside(to, toPosition, count)) {
    return Report(memblock::kOutOfRange);
  }
  if (count > 0) std::memmove(target + toPosition, source + fromPosition, count);
}

// ---- Values -------------------------------------------------------------------------------------

void WriteMemblockByte(int memblock, std::int64_t position, int value) {
  // The position is checked before the value, so a call with both a bad position and a bad value
  // reports the position's code.
  if (memblock::ValueAt<std::uint8_t>(memblock, position) == nullptr) return;
  if (value < 0 || value > 255) return Report(memblock::kByteTooLarge);
  memblock::Store(memblock, position, static_cast<std::uint8_t>(value));
}

int MemblockByte(int memblock, std::int64_t position) { return memblock::Load<std::uint8_t>(memblock, position); }

void WriteMemblockWord(int memblock, std::int64_t position, int value) {
  if (memblock::ValueAt<std::uint16_t>(memblock, position) == nullptr) return;
  if (value < 0 || value > 65535) return Report(memblock::kWordTooLarge);
  memblock::Store(memblock, position, static_cast<std::uint16_t>(value));
}

int MemblockWord(int memblock, std::int64_t position) { return memblock::Load<std::uint16_t>(memblock, position); }

void WriteMemblockDword(int memblock, std::int64_t position, std::uint32_t value) {
  // Any 32-bit value is valid, so only the position is checked, inside Store.
  memblock::Store(memblock, position, value);
}

std::uint32_t MemblockDword(int memblock, std::int64_t position) {
  return memblock::Load<std::uint32_t>(memblock, position);
}

void WriteMemblockFloat(int memblock, std::int64_t position, float value) {
  memblock::Store(memblock, position, value);
}

float MemblockFloat(int memblock, std::int64_t position) { return memblock::Load<float>(memblock, position); }

// ---- Images and bitmaps -------------------------------------------------------------------------

void MakeMemblockFromBitmap(int memblock, int bitmap) {
  // Each picture or sound command is one row of the conversion table; what it does depends on the
  // row its owning module has set.
  memblock::MakeMemblockFrom(memblock::Kind::Bitmap, memblock, bitmap);
}
void MakeBitmapFromMemblock(int bitmap, int memblock) {
  memblock::MakeFromMemblock(memblock::Kind::Bitmap, bitmap, memblock);
}
void MakeMemblockFromImage(int memblock, int image) {
  memblock::MakeMemblockFrom(memblock::Kind::Image, memblock, image);
}
void MakeImageFromMemblock(int image, int memblock) {
  memblock::MakeFromMemblock(memblock::Kind::Image, image, memblock);
}

void MakeMemblockFromSound(int memblock, int sound) {
  memblock::MakeMemblockFrom(memblock::Kind::Sound, memblock, sound);
}
void MakeSoundFromMemblock(int sound, int memblock) {
  memblock::MakeFromMemblock(memblock::Kind::Sound, sound, memblock);
}

// ---- Arrays -------------------------------------------------------------------------------------

namespace detail {

void MemblockFromArrayBytes(int memblock, const void* elements, std::size_t elementSize, std::size_t count) {
  // Replaces any memblock under the number without reporting 5102, as MakeForFile does.
  if (!memblock::InRange(memblock, memblock::kMaxNumber)) return Report(memblock::kBadNumber);
  if (elements == nullptr) return Report(memblock::kNoArray);
  if (count == 0) return Report(memblock::kNoElements);
  const std::uint64_t size = std::uint64_t{elementSize} * count;  // the array is in memory: no overflow
  memblock::Block block = memblock::Allocate(size, false);
  if (!block) return Report(memblock::kNoMemory);
  // Allocated unzeroed because this copy fills every byte.
  std::memcpy(block.get(), elements, size);
  memblock::Install(memblock, std::move(block), size);
}

void ArrayFromMemblockBytes(void* elements, std::size_t elementSize, std::size_t count, int memblock) {
  if (!memblock::InRange(memblock, memblock::kMaxNumber)) return Report(memblock::kBadNumber);
  if (elements == nullptr) return Report(memblock::kNoArray);
  if (count == 0) return Report(memblock::kNoElements);
  const std::uint8_t* data = Find(memblock);
  if (data == nullptr) return;
  // Copies the smaller amount and leaves the rest untouched. Example: 10 four-byte elements (40
  // bytes) from a 25-byte memblock fill the first 25 bytes, and the last 15 keep their old
  // contents.
  const std::uint64_t bytes = std::min<std::uint64_t>(std::uint64_t{elementSize} * count, State().sizes[memblock]);
  std::memcpy(elements, data, bytes);
}

}  // namespace detail

}  // namespace zarvo
