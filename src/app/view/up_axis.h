#pragma once

#include <glm/mat3x3.hpp>

#include <array>
#include <string_view>

#include "base/math.h"

namespace qeb {

// Which axis of the data the view shows as up. The display frame always has Z up.
enum class UpAxis : uint8_t { Z, Y, NegativeY, X, NegativeZ };

// In the order of UpAxis.
inline constexpr std::array<std::string_view, 5> kUpAxisNames = {"Z up (default)", "Y up", "Y up (flip)", "X up",
                                                                 "Upside down"};

// A number that is no choice means Z.
inline UpAxis up_axis_from_index(uint64_t index) {
  return index < kUpAxisNames.size() ? static_cast<UpAxis>(index) : UpAxis::Z;
}

inline Vec3 to_display(UpAxis axis, Vec3 p) {
  switch (axis) {
    case UpAxis::Y: return {p.x, -p.z, p.y};
    case UpAxis::NegativeY: return {p.x, p.z, -p.y};
    case UpAxis::X: return {-p.z, p.y, p.x};
    case UpAxis::NegativeZ: return {p.x, -p.y, -p.z};
    default: return p;
  }
}

// `to_display` as a matrix.
inline Mat3 up_axis_rotation(UpAxis axis) {
  return {to_display(axis, {1, 0, 0}), to_display(axis, {0, 1, 0}), to_display(axis, {0, 0, 1})};
}

inline Vec3 to_data(UpAxis axis, Vec3 displayed) { return displayed * up_axis_rotation(axis); }

// The direction that is up, in data coordinates.
inline Vec3 up_direction(UpAxis axis) { return to_data(axis, {0, 0, 1}); }

}  // namespace qeb
