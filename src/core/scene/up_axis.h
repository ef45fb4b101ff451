#pragma once

#include <glm/mat3x3.hpp>

#include <span>
#include <vector>

#include "base/math.h"

namespace qeb {

// Which axis of the data is up. The display frame always has Z up; each choice turns the data into it by a signed
// permutation of the axes, so that positions go there and back without rounding.
enum class UpAxis : uint8_t { Z, Y, NegativeY, X, NegativeZ };

inline constexpr size_t kUpAxisCount = 5;

inline Vec3 to_display(UpAxis axis, Vec3 p) {
  switch (axis) {
    case UpAxis::Y: return {p.x, -p.z, p.y};
    case UpAxis::NegativeY: return {p.x, p.z, -p.y};
    case UpAxis::X: return {-p.z, p.y, p.x};
    case UpAxis::NegativeZ: return {p.x, -p.y, -p.z};
    default: return p;
  }
}

// The inverse of `to_display`.
inline Vec3 to_data(UpAxis axis, Vec3 d) {
  switch (axis) {
    case UpAxis::Y: return {d.x, d.z, -d.y};
    case UpAxis::NegativeY: return {d.x, -d.z, d.y};
    case UpAxis::X: return {d.z, d.y, -d.x};
    case UpAxis::NegativeZ: return {d.x, -d.y, -d.z};
    default: return d;
  }
}

// `to_display` as a matrix.
inline Mat3 up_axis_rotation(UpAxis axis) {
  return {to_display(axis, {1, 0, 0}), to_display(axis, {0, 1, 0}), to_display(axis, {0, 0, 1})};
}

// The direction that is up, in data coordinates.
inline Vec3 up_direction(UpAxis axis) { return to_data(axis, {0, 0, 1}); }

// The box around `box` in the display frame. An empty box stays empty.
inline Bounds to_display(UpAxis axis, const Bounds& box) {
  Bounds shown;
  if (box.empty()) return shown;
  // Opposite corners stay opposite.
  shown.add(to_display(axis, box.min));
  shown.add(to_display(axis, box.max));
  return shown;
}

// Copies of the positions in the display frame.
std::vector<Vec3> to_display(UpAxis axis, std::span<const Vec3> positions);

}  // namespace qeb
