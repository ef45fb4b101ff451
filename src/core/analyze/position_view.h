#pragma once

#include <ranges>

#include "core/store/point.h"

namespace qeb {

// The positions of a list of vectors or of packed points, without a copy. The list must outlive the view.
class PositionView {
 public:
  template <std::ranges::contiguous_range List, class Element = std::ranges::range_value_t<List>>
    requires std::same_as<Element, Vec3> || std::same_as<Element, PackedPoint>
  PositionView(const List& list)
      : first_(reinterpret_cast<const std::byte*>(std::data(list))), stride_(sizeof(Element)), size_(std::size(list)) {}

  size_t size() const { return size_; }
  Vec3 operator[](size_t index) const { return *reinterpret_cast<const Vec3*>(first_ + index * stride_); }

 private:
  const std::byte* first_;
  size_t stride_;
  size_t size_;
};

}  // namespace qeb
