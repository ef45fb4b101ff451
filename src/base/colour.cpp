#include "base/colour.h"

#include <array>

namespace qeb {

Rgb8 hsv_to_rgb8(float hue, float saturation, float value) {
  const float sixths = hue * 6;
  const float within_sector = sixths - std::floor(sixths);
  const float low = value * (1 - saturation);
  const float falling = value * (1 - saturation * within_sector);
  const float rising = value * (1 - saturation * (1 - within_sector));
  const std::array<Vec3, 6> sectors{{{value, rising, low},
                                     {falling, value, low},
                                     {low, value, rising},
                                     {low, falling, value},
                                     {rising, low, value},
                                     {value, low, falling}}};
  return truncate_to_rgb8(sectors[(floor_cast<int>(sixths) % 6 + 6) % 6] * 255.0f);
}

}  // namespace qeb
