/*
 * Forwards both counts to the container when there is one; otherwise counts here and deletes
 * itself at zero.
 */
#include "platform/gfx/resource.h"

namespace zarvo::platform::gfx {

std::uint32_t Resource::addRef() {
  if (container_) return container_->addRef();
  return ++count_;
}

std::uint32_t Resource::release() {
  if (container_) return container_->release();
  const std::uint32_t left = --count_;
  if (left == 0) delete this;
  return left;
}

}  // namespace zarvo::platform::gfx
