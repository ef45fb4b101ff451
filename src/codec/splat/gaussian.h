#pragma once

// A Gaussian splat as its file formats store it, in the capture's own axes.

#include "base/math.h"

namespace qeb {

struct Gaussian {
  Vec4 rotation;  // A unit quaternion as x, y, z, w.
  Vec3 position;
  Rgba8 color;  // The base colour, and the opacity as alpha.
  Vec3 scale;   // Linear.
};

// The colour byte of a spherical-harmonic coefficient of degree 0.
inline uint8_t base_color_byte(float coefficient) {
  constexpr float kHarmonicOfDegreeZero = 0.2820948f;
  return saturate_cast<uint8_t>((0.5f + kHarmonicOfDegreeZero * coefficient) * 255);
}

// A quaternion of no length is taken as no rotation.
inline Vec4 unit_rotation(Vec4 xyzw) { return normalize_or(xyzw, Vec4(0, 0, 0, 1)); }

}  // namespace qeb
