#pragma once

#include "base/math.h"

namespace qeb {

// Channels on the scale 0 to 255, clamped to it and truncated.
inline Rgb8 truncate_to_rgb8(Vec3 channels) {
  return {saturate_cast<uint8_t>(channels.r), saturate_cast<uint8_t>(channels.g), saturate_cast<uint8_t>(channels.b)};
}

// `hue` is in turns; all three run from 0 to 1.
Rgb8 hsv_to_rgb8(float hue, float saturation, float value);

}  // namespace qeb
