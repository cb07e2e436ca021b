// Vertex and index buffers: plain bytes with a lock. Discard and no-overwrite locks need no
// renaming here, since drawing finishes before a draw call returns.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/format.h"
#include "platform/gfx/resource.h"
#include "platform/gfx/state.h"

namespace zarvo::platform::gfx {

struct BufferDesc {
  ResourceType type = ResourceType::VertexBuffer;
  std::uint32_t length = 0;  // bytes
  std::uint32_t usage = 0;
  std::uint32_t fvf = 0;                  // vertex buffers: the format code they were made with
  Format format = Format::Unknown;        // index buffers: Index16 or Index32
  Pool pool = Pool::Default;
};

class Buffer : public Resource {
 public:
  static Buffer* create(const BufferDesc& desc, Result& result);

  BufferDesc desc() const { return desc_; }
  // Locks `size` bytes from `offset` (size 0: to the end).
  Result lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
  Result unlock();

  const std::uint8_t* bytes() const { return storage_.get(); }
  std::uint32_t length() const { return desc_.length; }

 private:
  explicit Buffer(const BufferDesc& desc) : desc_(desc) {}

  BufferDesc desc_;
  std::unique_ptr<std::uint8_t[]> storage_;
};

constexpr std::uint32_t kMaxBufferBytes = 256u << 20;

}  // namespace zarvo::platform::gfx
