#pragma once

// The decoders behind `probe_image` and `decode_image`.

#include "codec/image/image.h"

namespace qeb {

inline constexpr size_t kRgbaBytes = 4;

// With `SizeOnly` the image comes back without pixels.
enum class ImagePart { SizeOnly, Pixels };

Result<DecodedImage> read_png(Bytes file, ImagePart part);
Result<DecodedImage> read_jpeg(Bytes file, ImagePart part);

// Fails unless `rgba` is exactly a picture of that size, and not an empty one.
Status check_picture(Bytes rgba, uint32_t width, uint32_t height);

}  // namespace qeb
