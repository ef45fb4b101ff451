#pragma once

#include <algorithm>

#include "base/numeric.h"

namespace qeb {

// The range of some values. It starts empty and ignores NaN.
struct Interval {
  float min = kInfinity;
  float max = -kInfinity;

  void add(float value) {
    min = std::min(min, value);
    max = std::max(max, value);
  }

  // 0 while empty.
  float length() const { return std::max(0.0f, max - min); }
  bool contains(float value) const { return min <= value && value <= max; }
  bool overlaps(const Interval& other) const { return max >= other.min && min <= other.max; }
};

}  // namespace qeb
