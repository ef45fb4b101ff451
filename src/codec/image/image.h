#pragma once

// PNG, JPEG and BMP pictures. The format is told from the first bytes.

#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace qeb {

struct ImageSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// RGBA8, top row first.
struct DecodedImage {
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Reads the header alone.
Result<ImageSize> probe_image(Bytes file);

// Allocates whatever size the header claims: for a file from outside, check `probe_image` against the memory first.
Result<DecodedImage> decode_image(Bytes file);

enum class Alpha { Keep, Drop };

// `rgba` holds width × height pixels, top row first.
Result<std::vector<uint8_t>> encode_png(Bytes rgba, uint32_t width, uint32_t height, Alpha alpha = Alpha::Keep);

// Alpha is dropped. `quality` runs from 1 to 100.
Result<std::vector<uint8_t>> encode_jpeg(Bytes rgba, uint32_t width, uint32_t height, int quality);

}  // namespace qeb
