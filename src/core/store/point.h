#pragma once

#include <cstdint>
#include <span>

#include "base/math.h"

namespace qeb {

// One point, laid out alike in memory, in the index cache and on the GPU.
struct PackedPoint {
  Vec3 pos;        // Relative to the origin of its cloud.
  uint32_t color;  // RGBA8, red in the low byte. Alpha is 255 after loading and the size level once indexed.

  bool operator==(const PackedPoint&) const = default;
};
static_assert(sizeof(PackedPoint) == 16);

using Points = std::span<const PackedPoint>;

constexpr uint32_t pack_color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) {
  return red | green << 8 | blue << 16 | uint32_t{alpha} << 24;
}
inline uint32_t pack_color(Rgb8 rgb, uint8_t alpha = 255) { return pack_color(rgb.r, rgb.g, rgb.b, alpha); }

inline Rgb8 rgb_of(uint32_t color) { return Rgb8(color, color >> 8, color >> 16); }
constexpr uint8_t alpha_of(uint32_t color) { return color >> 24; }
constexpr uint32_t with_alpha(uint32_t color, uint8_t alpha) { return (color & 0xFFFFFF) | uint32_t{alpha} << 24; }

// The bounds of the finite positions.
Bounds bounds_of(Points points);
Bounds bounds_of(std::span<const Vec3> positions);

// Where a dataset lies. Positions and bounds are f32 offsets from an f64 origin, which keeps survey coordinates exact.
// Bounds taken from a file header need not enclose the points; infinite ones mean that there are none.
struct Extent {
  DVec3 origin{};
  Vec3 bounds_min{kInfinity};
  Vec3 bounds_max{-kInfinity};

  Bounds bounds() const { return {bounds_min, bounds_max}; }
  void set_bounds(const Bounds& bounds) {
    bounds_min = bounds.min;
    bounds_max = bounds.max;
  }

  const Extent& extent() const { return *this; }
  void set_extent(const Extent& other) { *this = other; }

  DVec3 world_position(Vec3 offset) const { return origin + DVec3(offset); }
};

}  // namespace qeb
