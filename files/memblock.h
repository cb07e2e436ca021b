// Memblocks: numbered, zero-filled blocks of memory (1..257) read and written byte by byte,
// and the conversions that copy images, bitmaps and arrays into a documented layout and back.
//
// Positions and sizes are 64-bit. Codes: 5101 number out of range, 5102 number in use,
// 5103 no such memblock, 5104 out of memory, 5105 position, size or header out of range,
// 5106 size not positive, 5107 byte above 255, 5108 word above 65535.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace zarvo {

// ---- Store ----------------------------------------------------------------------------------------
void MakeMemblock(int memblock, std::int64_t size);  // a new zero-filled block
void DeleteMemblock(int memblock);                      // frees the block
int MemblockExist(int memblock);                      // 1 or 0
void* GetMemblockPtr(int memblock);                   // its bytes, valid until deleted or replaced
std::int64_t GetMemblockSize(int memblock);             // in bytes
// Copies bytes between memblocks 1..255 (overlapping ranges too).
void CopyMemblock(int from, int to, std::int64_t fromPosition, std::int64_t toPosition, std::int64_t bytes);

// ---- Values (little-endian) -----------------------------------------------------------------------
void WriteMemblockByte(int memblock, std::int64_t position, int value);   // 0..255
int MemblockByte(int memblock, std::int64_t position);  // 0..255
void WriteMemblockWord(int memblock, std::int64_t position, int value);   // 0..65535
int MemblockWord(int memblock, std::int64_t position);  // 0..65535
void WriteMemblockDword(int memblock, std::int64_t position, std::uint32_t value);  // 32 bits
std::uint32_t MemblockDword(int memblock, std::int64_t position);  // 32 bits
void WriteMemblockFloat(int memblock, std::int64_t position, float value);  // 32-bit float
float MemblockFloat(int memblock, std::int64_t position);  // 32-bit float

// ---- Images and bitmaps ---------------------------------------------------------------------------
// Layout: width, height, depth (32-bit each), then the rows from the top without gaps;
// 32-bit pixels are A8R8G8B8 (bytes blue, green, red, alpha), 16-bit ones the picture's own.
void MakeMemblockFromBitmap(int memblock, int bitmap);  // 1001, 1002; bitmap 0 is the screen
void MakeBitmapFromMemblock(int bitmap, int memblock);  // 1001, 5105 for a bad header
void MakeMemblockFromImage(int memblock, int image);    // 501, 502, 507 image cannot be read
void MakeImageFromMemblock(int image, int memblock);    // 501, 5105; depth 24 becomes 32-bit

// ---- Sounds ---------------------------------------------------------------------------------------
// Layout: the wave format, each field widened to 32 bits (format tag, channels, samples per
// second, average bytes per second, block align, bits per sample, extra format bytes), then the
// sample data. Silent while no audio device is open.
void MakeMemblockFromSound(int memblock, int sound);    // 5101, 3001, 3004, 5104
void MakeSoundFromMemblock(int sound, int memblock);    // 3001, 5101, 5103, 5105; 3002 a format no sound plays

// ---- Arrays ---------------------------------------------------------------------------------------
namespace detail {
void MemblockFromArrayBytes(int memblock, const void* elements, std::size_t elementSize, std::size_t count);
void ArrayFromMemblockBytes(void* elements, std::size_t elementSize, std::size_t count, int memblock);
}  // namespace detail

// A memblock holding the array's elements (109 no array, 53 no elements).
template <class T, std::size_t Extent>
void MakeMemblockFromArray(int memblock, std::span<T, Extent> array) {
  static_assert(std::is_trivially_copyable_v<T>, "memblocks hold plain bytes");
  detail::MemblockFromArrayBytes(memblock, array.data(), sizeof(T), array.size());
}
// Copies the memblock into the array, as many bytes as the smaller of the two holds.
template <class T, std::size_t Extent>
void MakeArrayFromMemblock(std::span<T, Extent> array, int memblock) {
  static_assert(std::is_trivially_copyable_v<T> && !std::is_const_v<T>, "memblocks fill plain, writable bytes");
  detail::ArrayFromMemblockBytes(array.data(), sizeof(T), array.size(), memblock);
}

}  // namespace zarvo
