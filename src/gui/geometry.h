// Positions and sizes of the interface, in points: x to the right, y downwards.
#pragma once

#include <algorithm>

#include "base/math.h"

namespace qeb::gui {

using qeb::Vec2;

// Places in a rectangle, as fractions of its size.
namespace anchor {
inline constexpr Vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0};
inline constexpr Vec2 kLeft{0, 0.5f}, kCentre{0.5f, 0.5f}, kRight{1, 0.5f};
inline constexpr Vec2 kBottomLeft{0, 1}, kBottom{0.5f, 1}, kBottomRight{1, 1};
}  // namespace anchor

struct Rect {
  Vec2 min{0};
  Vec2 max{0};

  // The rectangle of `size` whose `pivot` lies at `position`.
  static Rect placed(Vec2 position, Vec2 size, Vec2 pivot = anchor::kTopLeft) {
    const Vec2 corner = position - size * pivot;
    return {corner, corner + size};
  }
  static Rect centred(Vec2 centre, Vec2 size) { return placed(centre, size, anchor::kCentre); }
  // The rectangle between two opposite corners in any order.
  static Rect spanning(Vec2 a, Vec2 b) { return Rect{a, a}.united({b, b}); }

  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 size() const { return max - min; }
  Vec2 centre() const { return at(anchor::kCentre); }
  Vec2 at(Vec2 fraction) const { return min + size() * fraction; }
  bool empty() const { return !(min.x < max.x && min.y < max.y); }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }

  Rect expanded(Vec2 by) const { return {min - by, max + by}; }
  Rect expanded(float by) const { return expanded(Vec2(by)); }
  Rect shrunk(Vec2 by) const { return expanded(-by); }
  Rect shrunk(float by) const { return expanded(-by); }
  Rect moved(Vec2 by) const { return {min + by, max + by}; }
  // The leftmost `fraction` of the rectangle.
  Rect left_part(float fraction) const { return {min, at({fraction, 1})}; }
  Rect united(const Rect& other) const {
    return {{std::min(min.x, other.min.x), std::min(min.y, other.min.y)},
            {std::max(max.x, other.max.x), std::max(max.y, other.max.y)}};
  }
  Rect intersected(const Rect& other) const {
    return {{std::max(min.x, other.min.x), std::max(min.y, other.min.y)},
            {std::min(max.x, other.max.x), std::min(max.y, other.max.y)}};
  }

  bool operator==(const Rect&) const = default;
};

}  // namespace qeb::gui
