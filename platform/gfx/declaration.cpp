/*
 * Validates a caller's element list up to its end marker, rejecting bad fields and repeated usage
 * pairs. It then stores the accepted elements with the end marker appended, plus a layout that
 * DescribeDeclaration derives from them; getDeclaration copies that stored list back out.
 */
#include "platform/gfx/declaration.h"

#include <algorithm>
#include <cstring>

namespace zarvo::platform::gfx {
namespace {

// Only stream and type are compared, so any element matching the marker in both ends the list,
// whatever its offset or usage.
bool IsEnd(const VertexElement& e) {
  return e.stream == kDeclEnd.stream && e.type == kDeclEnd.type;
}

bool Valid(const VertexElement& e) {
  return e.stream < kMaxStreams && e.type < static_cast<std::uint8_t>(DeclType::Unused) &&
         e.usage <= static_cast<std::uint8_t>(DeclUsage::Sample) && e.usageIndex < 16;
}

}  // namespace

VertexDeclaration* VertexDeclaration::create(const VertexElement* elements, Result& result) {
  result = Result::InvalidCall;
  if (!elements) return nullptr;
  std::vector<VertexElement> list;
  for (int i = 0;; ++i) {
    // The element at index kMaxDeclElements is still read and may be the marker, so at most
    // kMaxDeclElements real elements are accepted.
    if (i > kMaxDeclElements) return nullptr;  // no end marker where there must be one
    const VertexElement& e = elements[i];
    if (IsEnd(e)) break;
    if (!Valid(e)) return nullptr;
    const bool twice = std::any_of(list.begin(), list.end(), [&](const VertexElement& o) {
      return o.usage == e.usage && o.usageIndex == e.usageIndex;
    });
    if (twice) return nullptr;
    list.push_back(e);
  }
  auto* declaration = new VertexDeclaration();
  // The layout is described from the real elements only, before the marker is appended.
  declaration->layout_ = DescribeDeclaration(list.data(), static_cast<int>(list.size()));
  list.push_back(kDeclEnd);
  declaration->elements_ = std::move(list);
  result = Result::Ok;
  return declaration;
}

Result VertexDeclaration::getDeclaration(VertexElement* out, int* count) const {
  if (!count) return Result::InvalidCall;
  *count = static_cast<int>(elements_.size());
  if (out) std::memcpy(out, elements_.data(), elements_.size() * sizeof(VertexElement));
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
