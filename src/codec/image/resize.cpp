#include "codec/image/resize.h"

#include <stb_image_resize.h>

#include <cmath>
#include <limits>

namespace qeb {

Result<DecodedImage> shrink_to_fit(DecodedImage image, uint32_t max_side) {
  constexpr int kChannels = 4;
  constexpr int kAlphaChannel = 3;
  // The resampler addresses bytes with an int.
  constexpr uint64_t kMaxPixels = std::numeric_limits<int>::max() / kChannels;

  const uint64_t pixels = uint64_t{image.width} * image.height;
  if (pixels == 0 || pixels > image.pixels.size() / kChannels) return fail("the image lacks pixels");
  const uint32_t longer_side = std::max(image.width, image.height);
  if (longer_side <= max_side) return image;
  if (pixels > kMaxPixels) return fail("a {}x{} image is too large to scale", image.width, image.height);

  const auto scaled = [&](double side) { return std::max<uint32_t>(std::lround(side * max_side / longer_side), 1); };
  DecodedImage small{.width = scaled(image.width), .height = scaled(image.height)};
  small.pixels.resize(size_t{small.width} * small.height * kChannels);
  if (!stbir_resize_uint8_generic(image.pixels.data(), image.width, image.height, 0, small.pixels.data(), small.width,
                                  small.height, 0, kChannels, kAlphaChannel, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE,
                                  STBIR_COLORSPACE_LINEAR, nullptr)) {
    return fail("not enough memory to scale a {}x{} image", image.width, image.height);
  }
  return small;
}

}  // namespace qeb
