// Reference counting shared by every object the device hands out (surfaces, textures, buffers,
// state blocks, the device and the graphics system). Whoever keeps an object holds a reference:
// add one when you store the pointer, release it when you drop it; the object goes at zero.
#pragma once

#include <cstdint>
#include <utility>

namespace zarvo::platform::gfx {

class Resource {
 public:
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  // Both return the count after the change. A part of a container (a texture's level surface)
  // counts on its container, so holding the part keeps the whole alive.
  std::uint32_t addRef();
  std::uint32_t release();

 protected:
  Resource() = default;
  explicit Resource(Resource* container) : container_(container) {}
  virtual ~Resource() = default;

 private:
  Resource* container_ = nullptr;
  std::uint32_t count_ = 1;  // the creator's reference
};

// A held reference: adds one when it takes a pointer, releases it when it lets go.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p) { if (p_) p_->addRef(); }  // NOLINT: converting on purpose
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() { if (p_) p_->release(); }
  // Takes over a reference the caller already owns (a create call's result).
  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // The pointer with a new reference for the caller (a get call's result).
  T* share() const {
    if (p_) p_->addRef();
    return p_;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace zarvo::platform::gfx
