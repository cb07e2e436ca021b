/*
 * Creates vertex and index buffers over zero-filled heap storage and hands out pointers into it on
 * lock. Locks are not tracked, so unlock has nothing to undo and nested locks need no bookkeeping.
 */
#include "platform/gfx/buffer.h"

#include <new>

namespace zarvo::platform::gfx {

Buffer* Buffer::create(const BufferDesc& desc, Result& result) {
  // Every early return below reports InvalidCall unless it sets another result first.
  result = Result::InvalidCall;
  if (desc.length == 0) return nullptr;
  if (desc.type == ResourceType::IndexBuffer && desc.format != Format::Index16 && desc.format != Format::Index32) {
    return nullptr;
  }
  if (desc.length > kMaxBufferBytes) {
    result = Result::OutOfMemory;
    return nullptr;
  }
  // The () zero-fills the bytes, and nothrow turns a failed allocation into OutOfMemory rather
  // than an exception.
  std::unique_ptr<std::uint8_t[]> storage(new (std::nothrow) std::uint8_t[desc.length]());
  if (!storage) {
    result = Result::OutOfMemory;
    return nullptr;
  }
  auto* buffer = new Buffer(desc);
  buffer->storage_ = std::move(storage);
  result = Result::Ok;
  return buffer;
}

Result Buffer::lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t /*flags*/) {
  if (!data) return Result::InvalidCall;
  *data = nullptr;
  // Written as size > length - offset so that offset + size cannot overflow: length 100, offset
  // 90, size 20 fails because 20 > 10. Size 0 passes and maps to the end; the flags are ignored.
  if (offset > desc_.length || (size != 0 && size > desc_.length - offset)) return Result::InvalidCall;
  // Nested locks are allowed: programs keep pool buffers locked while filling parts of them.
  *data = storage_.get() + offset;
  return Result::Ok;
}

Result Buffer::unlock() { return Result::Ok; }

}  // namespace zarvo::platform::gfx
