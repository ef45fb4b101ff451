#pragma once

#include "base/math.h"

namespace qeb {

// The display colour of a segment, instance or other component number. Consecutive ids lie far apart in hue.
Rgb8 segment_colour(uint32_t id);

}  // namespace qeb
