#include "core/segment/segment_colour.h"

#include "base/colour.h"

namespace qeb {

Rgb8 segment_colour(uint32_t id) {
  constexpr float kGoldenTurn = 0.618034f;
  const float turns = static_cast<float>(id) * kGoldenTurn;
  const auto saturation_hash = static_cast<float>((id * 31153 >> 8) & 255);
  const auto value_hash = static_cast<float>((id * 3639 >> 4) & 255);
  const float saturation = 0.55f + saturation_hash * 0.2f / 255;
  const float value = std::min(0.8f + value_hash * 0.18f / 255, 0.98f);
  return hsv_to_rgb8(turns - std::trunc(turns), saturation, value);
}

}  // namespace qeb
