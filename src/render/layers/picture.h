#pragma once

#include "gpu/device.h"

namespace qeb {

// A texture of RGBA8 pixels, top row first. Null when the picture is empty, lacks pixels or is too large for the
// device.
inline gpu::Texture upload_picture(gpu::Device& device, std::string_view label, gpu::Size size, Bytes rgba) {
  const uint64_t pixels = uint64_t{size.width} * size.height;
  if (pixels == 0 || !range_fits(0, pixels, 4, rgba.size())) return {};
  auto texture = device.create_texture({.label = label, .size = size, .format = gpu::Format::Rgba8Unorm});
  device.write_texture(texture, rgba);
  return texture;
}

}  // namespace qeb
