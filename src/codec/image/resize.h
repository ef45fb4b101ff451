#pragma once

#include "codec/image/image.h"

namespace qeb {

// Scales an image down with a triangle filter, keeping its shape, until neither side exceeds `max_side`. A smaller one
// comes back as it is.
Result<DecodedImage> shrink_to_fit(DecodedImage image, uint32_t max_side);

}  // namespace qeb
