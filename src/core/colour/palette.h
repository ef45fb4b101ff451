#pragma once

#include "base/math.h"

namespace qeb {

// Blue through green to red as `t` runs from 0 to 1. Values beyond are clamped; NaN is red.
Rgb8 colour_ramp(float t);

// The category that a value of a label-like field stands for.
inline uint32_t category_of(float value) { return saturate_cast<uint32_t>(std::round(value)); }

// One of 256 distinct colours, by the category's low byte.
Rgb8 category_palette(uint32_t category);

// The colour that marks a dataset by its position in the scene list.
Rgb8 layer_colour(size_t position);

}  // namespace qeb
